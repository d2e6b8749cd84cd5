#pragma once
// The change report for a review as plain data: the configuration, the two sides compared with
// their times and users, the changes grouped as the windows show them (old and new side by side),
// the header every page carries and the page number text. The History window's "Save as PDF" and
// `cfr117-cli diff --pdf` both paint this layout, so the two reports cannot drift apart. The
// command line passes it to the painter program as JSON.

#include "core/app/shared_state.h"
#include "core/diff/config_diff.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cfr {

struct Report_Side {
    std::string name; // folder, file or deployment record
    std::string time;
    std::string user;
};

struct Change_Report {
    std::string configuration;
    Report_Side before;
    Report_Side after;
    std::vector<Change> changes;
    std::vector<std::string> problems;
};

// One line of the report: a label (indented by `indent` steps) and the old and new value columns.
struct Report_Line {
    int indent = 0;
    bool bold = false;
    std::string what;
    std::string old_value;
    std::string new_value;
};

struct Report_Layout {
    std::string title;       // the header of every page
    std::string page_number; // "Page %1 of %2": %1 the page, %2 the pages
    std::string creator;
    std::vector<Report_Line> lines;
    int heading = -1; // the line of the column headings, repeated at the top of every page after it
};

Report_Layout Change_Report_Layout(const Change_Report& report, const Shared_State& state);

// "Page 2 of 5" from the layout's page number text.
std::string Page_Number_Text(const Report_Layout& layout, int page, int pages);

std::string Report_Layout_Json(const Report_Layout& layout);
// Back from that JSON; empty optional and `error` set for anything else.
std::optional<Report_Layout> Report_Layout_From_Json(std::string_view json, std::string& error);

} // namespace cfr
