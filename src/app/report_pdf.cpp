// cfr117-report-pdf LAYOUT OUT.pdf: paints a change report (the JSON layout that cfr117-cli makes
// for `diff --pdf`) into OUT.pdf with Qt's PDF writer, under the offscreen platform. It lets the
// command line, which links no Qt, write the same report as the History window's "Save as PDF".
// LAYOUT "-" reads the layout from standard input: cfr117-cli hands it through a pipe, so the
// report never lies in a file others could read. Exit 0 when written, 2 with a message on
// standard error when not.

#include "core/app/file_util.h"
#include "gui/history/change_report_pdf.h"

#include <QApplication>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "Usage: cfr117-report-pdf LAYOUT OUT.pdf\n";
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::string error;
    const std::string from = argv[1];
    std::optional<std::string> json;
    if (from == "-") {
        json = std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        if (std::cin.bad()) {
            error = "standard input cannot be read";
            json.reset();
        }
    } else {
        json = cfr::Read_File(from, &error);
    }
    if (!json) {
        std::cerr << "cfr117-report-pdf: " << argv[1] << ": " << error << '\n';
        return 2;
    }
    const std::optional<cfr::Report_Layout> layout = cfr::Report_Layout_From_Json(*json, error);
    if (!layout) {
        std::cerr << "cfr117-report-pdf: " << argv[1] << ": " << error << '\n';
        return 2;
    }
    error = cfr::gui::Write_Report_Layout_Pdf(argv[2], *layout);
    if (!error.empty()) {
        std::cerr << "cfr117-report-pdf: " << error << '\n';
        return 2;
    }
    return 0;
}
