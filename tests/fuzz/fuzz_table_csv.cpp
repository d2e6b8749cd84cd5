// Spreadsheet import: any bytes give either problems (each on a line of the file) or a table of at
// most the table's rows; what imported exports to a file that imports to the same export again.

#include "core/lang/text_table.h"
#include "core/tables/table_csv.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const cfr::Shared_State state = [] {
        cfr::Shared_State filled;
        cfr::Fill_Default_Texts(filled);
        return filled;
    }();
    if (size == 0) return 0;
    // The first byte picks the table.
    const cfr::Csv_Table which = static_cast<cfr::Csv_Table>(data[0] % 3);
    const std::string_view bytes = cfr::fuzz::As_Text(data + 1, size - 1);
    const cfr::Csv_Import imported = cfr::Import_Table_Csv(bytes, which, state);
    if (!imported.problems.empty()) {
        FUZZ_ASSERT(imported.rows == 0);
        for (const cfr::Csv_Problem& problem : imported.problems) FUZZ_ASSERT(problem.line >= 1);
        return 0;
    }
    FUZZ_ASSERT(imported.rows >= 0 && imported.rows < imported.table.Row_Count());
    const std::string first = cfr::Export_Table_Csv(imported.table, which);
    const cfr::Csv_Import again = cfr::Import_Table_Csv(first, which, state);
    FUZZ_ASSERT(again.problems.empty());
    FUZZ_ASSERT(cfr::Export_Table_Csv(again.table, which) == first);
    return 0;
}
