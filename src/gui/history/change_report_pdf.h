#pragma once
// The change report for a review, as PDF: the layout of history/change_report.h painted with Qt's
// own PDF writer, a header on every page and page numbers, written atomically. The History window
// and the painter program that `cfr117-cli diff --pdf` runs both use it.

#include "core/app/shared_state.h"
#include "core/diff/change_report.h"

#include <string>

namespace cfr::gui {

// Empty when written; else why not (the old file, if any, is left as it was).
std::string Write_Report_Layout_Pdf(const std::string& path, const Report_Layout& layout);

std::string Write_Change_Report_Pdf(const std::string& path, const Change_Report& report,
                                    const Shared_State& state);

} // namespace cfr::gui
