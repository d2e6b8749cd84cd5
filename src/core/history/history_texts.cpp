#include "core/history/history_texts.h"

#include "core/app/text_util.h"

#include <string_view>

namespace cfr {

Report_Side Configuration_Side(const std::string& project_dir, const std::string& name) {
    Report_Side side{name, "", ""};
    const History_Read history = Read_History(project_dir);
    if (!history.entries.empty()) {
        side.time = history.entries.back().time;
        side.user = history.entries.back().user;
    }
    return side;
}

namespace {

// The reasons Verify_History gives, and their texts. A reason may carry the reader's own detail
// after it ("altered (not JSON)"), which stays as it is.
struct Reason_Text {
    std::string_view reason;
    int text;
};
constexpr Reason_Text Reason_Texts[] = {
    {"entries before it were removed", 3014},
    {"entries after the last line were removed", 3016},
    {"out of order", 3015},
    {"altered", 3013},
};

} // namespace

std::string History_Verify_Text(const History_Verify& verify, const Shared_State& state) {
    std::string reason = verify.reason;
    for (const Reason_Text& known : Reason_Texts)
        if (reason.starts_with(known.reason)) {
            reason = Trim(state.Text(known.text)) + reason.substr(known.reason.size());
            break;
        }
    if (verify.first_bad_line <= 0) return reason;
    return Fill_Text(state.Text(3012), {History_File_Name, std::to_string(verify.first_bad_line), reason});
}

} // namespace cfr
