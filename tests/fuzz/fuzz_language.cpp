// Language files: any bytes give a table of exactly 4200 entries (a "¶¶" text may set one empty),
// and the translators' check reads them too: its counts agree with its findings, every finding
// names a line of the file, and both reports can be made.

#include "core/lang/lang_check.h"
#include "core/lang/text_table.h"
#include "support.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static cfr::Shared_State state;
    const std::string_view bytes = cfr::fuzz::As_Text(data, size);
    cfr::Fill_Default_Texts(state);
    const std::vector<std::string> lines = cfr::Decode_Language_Lines(bytes);
    cfr::Apply_Language_Lines(lines, state.Text_Table, state.Text_Table_Size);
    FUZZ_ASSERT(state.Text_Table.size() == 4200);
    FUZZ_ASSERT(state.Text_Table_Size == 4200);

    const cfr::Lang_Check check = cfr::Check_Language(bytes);
    const auto count = [&](cfr::Lang_Level level) {
        return static_cast<int>(std::count_if(check.findings.begin(), check.findings.end(),
                                              [&](const cfr::Lang_Finding& f) { return f.level == level; }));
    };
    FUZZ_ASSERT(count(cfr::Lang_Level::Error) == check.errors);
    FUZZ_ASSERT(count(cfr::Lang_Level::Warning) == check.warnings);
    FUZZ_ASSERT(count(cfr::Lang_Level::Note) == check.notes);
    for (const cfr::Lang_Finding& finding : check.findings)
        FUZZ_ASSERT(finding.line >= 0 && finding.line <= static_cast<int>(lines.size()) + 1);
    FUZZ_ASSERT(!cfr::Lang_Check_Text(check, "f").empty());
    FUZZ_ASSERT(!cfr::Lang_Check_Json(check, "f").empty());
    return 0;
}
