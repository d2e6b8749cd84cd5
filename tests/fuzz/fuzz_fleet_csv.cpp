// Fleet table and placeholders: any bytes give either problems (each on a line of the file, or the
// file as a whole) or a table whose rows all have one cell per column, that saves and reads back
// the same. Putting values into any text never touches the bytes around the placeholders.

#include "core/fleet/fleet_table.h"
#include "core/fleet/placeholders.h"
#include "core/lang/text_table.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const cfr::Shared_State state = [] {
        cfr::Shared_State filled;
        cfr::Fill_Default_Texts(filled);
        return filled;
    }();
    const std::string_view bytes = cfr::fuzz::As_Text(data, size);

    const cfr::Fleet_Read read = cfr::Read_Fleet_Csv(bytes, state);
    if (read.problems.empty()) {
        FUZZ_ASSERT(!read.table.rows.empty());
        FUZZ_ASSERT(read.table.rows.size() <= static_cast<std::size_t>(cfr::Fleet_Max_Devices));
        for (const auto& row : read.table.rows) FUZZ_ASSERT(row.size() == read.table.header.size());
        const cfr::Fleet_Read again = cfr::Read_Fleet_Csv(cfr::Fleet_Csv_Text(read.table), state);
        FUZZ_ASSERT(again.problems.empty());
        FUZZ_ASSERT(again.table.rows == read.table.rows);
    } else {
        for (const cfr::Fleet_Problem& problem : read.problems) FUZZ_ASSERT(problem.line >= 0);
    }

    // The same bytes as an XML file: a placeholder without a value keeps the file as it is, and
    // every one found has a valid name.
    const auto names = cfr::Placeholders_In(bytes);
    for (const std::string& name : names) FUZZ_ASSERT(cfr::Is_Placeholder_Name(name));
    FUZZ_ASSERT(cfr::Substitute_Placeholders(bytes, [](std::string_view) { return std::nullopt; }) == bytes);
    const std::string filled = cfr::Substitute_Placeholders(
        bytes, [](std::string_view) { return std::optional<std::string_view>("<&\"]]>"); });
    if (names.empty()) FUZZ_ASSERT(filled == bytes);
    return 0;
}
