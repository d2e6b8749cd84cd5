/*
 * On its first call, builds a label for every element from the row and panel tables, then returns
 * it by reference. Each label holds the row's caption, the panel's header and the input's number
 * within its row; the row's check box and each of its inputs get such a label.
 */
#include "core/params/par_gen_labels.h"

#include "core/params/par_gen_panels.h"
#include "core/params/par_gen_rows.h"

#include <array>

namespace cfr {

const Par_Label& Par_Label_Of(int element) {
    static const std::array<Par_Label, Par_Count> labels = [] {
        std::array<Par_Label, Par_Count> built{};
        for (const Par_Row& row : Par_Rows) {
            const int panel = Par_Panels[static_cast<int>(row.panel)].header;
            // A row led by a check box (Gateway, DNS) names its inputs with the box's caption.
            const int caption = row.check >= 0 ? Par_Elements[row.check].caption : row.caption;
            // The leading check box gets the same caption and panel with number 0.
            if (row.check >= 0) built[static_cast<std::size_t>(row.check)] = {caption, panel, 0};
            // A single input gets number 0, while several are numbered from 1, so the four octets
            // of an address get 1 to 4.
            for (int i = 0; i < row.inputs; ++i)
                built[static_cast<std::size_t>(row.first_input + i)] = {caption, panel,
                                                                        row.inputs > 1 ? i + 1 : 0};
        }
        return built;
    }();
    static const Par_Label none;
    // Positions outside the table get a default-constructed label, as do elements that no row
    // names.
    if (element < 0 || element >= Par_Count) return none;
    return labels[static_cast<std::size_t>(element)];
}

} // namespace cfr
