/*
 * Run-time lookups over the element table: a linear search by name, the window defaults copied in
 * table order, and an element's text read as an integer.
 */
#include "core/params/par_gen_elements.h"

#include "core/app/text_util.h"

namespace cfr {

int Find_Par(std::string_view name) {
    for (int i = 0; i < Par_Count; ++i)
        if (name == Par_Elements[i].name) return i;
    return -1;
}

Par_Values Par_Defaults() {
    Par_Values values;
    for (int i = 0; i < Par_Count; ++i) values[static_cast<std::size_t>(i)] = Par_Elements[i].window_default;
    return values;
}

int Par_Item(const Par_Values& values, int element) {
    return To_Int(Par_Text(values, element), -1);
}

} // namespace cfr
