#pragma once
// The change report for a review, as PDF: the configuration, the two sides compared with their
// times and users, the changes grouped as the windows show them (old and new side by side), a
// header on every page and page numbers. Written with Qt's own PDF writer, atomically.

#include "app/shared_state.h"
#include "history/config_diff.h"

#include <string>
#include <vector>

namespace cfr::gui {

struct Report_Side {
    std::string name; // folder, file or "history entry 12"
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

// Empty when written; else why not (the old file, if any, is left as it was).
std::string Write_Change_Report_Pdf(const std::string& path, const Change_Report& report,
                                    const Shared_State& state);

} // namespace cfr::gui
