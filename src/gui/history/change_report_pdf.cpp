#include "history/change_report_pdf.h"

#include "app/file_util.h"
#include "history/diff_report.h"
#include "widgets/style.h"

#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QPdfWriter>

#include <filesystem>
#include <system_error>

namespace cfr::gui {

namespace {

struct Line {
    int indent = 0;
    bool bold = false;
    QString what;
    QString old_value;
    QString new_value;
};

// A value on one line of the report: line breaks shown as in the text report.
QString One_Line(const std::string& text) {
    QString line = Q(text);
    line.replace(QLatin1Char('\r'), QString());
    line.replace(QLatin1Char('\n'), QStringLiteral(" \u21b5 "));
    return line;
}

} // namespace

std::string Write_Change_Report_Pdf(const std::string& path, const Change_Report& report,
                                    const Shared_State& state) {
    const std::string temporary = path + ".tmp";
    std::vector<Line> lines;
    const auto side = [&](int label, const Report_Side& shown) {
        lines.push_back({0, true, Q(state.Text(label)), {}, {}});
        lines.push_back({1, false, Q(shown.name), Q(shown.time), Q(shown.user)});
    };
    lines.push_back({0, true, Q(state.Text(2035)), Q(report.configuration), {}});
    side(2042, report.before);
    side(2043, report.after);
    lines.push_back({});
    if (!report.problems.empty()) {
        lines.push_back({0, true, Q(state.Text(2038)), {}, {}});
        for (const std::string& problem : report.problems) lines.push_back({1, false, Q(problem), {}, {}});
        lines.push_back({});
    }
    lines.push_back({0, true, Q(state.Text(2014)), Q(state.Text(2015)), Q(state.Text(2016))});
    if (report.changes.empty()) lines.push_back({1, false, Q(state.Text(2036)), {}, {}});
    for (const Change_Row& row : Change_Rows(report.changes, state))
        lines.push_back({row.level, row.level == 0, One_Line(row.what), One_Line(row.old_value),
                         One_Line(row.new_value)});

    {
        QPdfWriter writer(Q(temporary));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        writer.setResolution(300);
        writer.setTitle(Q(state.Text(2033) + " - " + report.configuration));
        writer.setCreator(Q(state.SW_Code));
        QPainter painter;
        if (!painter.begin(&writer)) return temporary + ": cannot be written";
        QFont font = Pixel_Font(30);
        QFont bold = Pixel_Font(30, true);
        painter.setFont(font);
        const QFontMetrics metrics(font, &writer);
        const int line_height = metrics.height() + 8;
        const QRect page = painter.viewport();
        const int header_height = line_height * 2;
        const int footer_height = line_height * 2;
        const int per_page = std::max(1, (page.height() - header_height - footer_height) / line_height);
        const int pages = std::max(1, static_cast<int>((lines.size() + per_page - 1) / per_page));
        const int what_width = page.width() * 46 / 100;
        const int value_width = (page.width() - what_width) / 2;
        const QString title = Q(state.Text(2033) + " - " + report.configuration);
        for (int p = 0; p < pages; ++p) {
            if (p > 0) writer.newPage();
            painter.setFont(bold);
            painter.drawText(QRect(0, 0, page.width(), line_height), Qt::AlignLeft | Qt::AlignVCenter, title);
            painter.drawLine(0, line_height + 4, page.width(), line_height + 4);
            painter.setFont(font);
            const QString number = Q(state.Text(2034)).arg(p + 1).arg(pages);
            painter.drawText(QRect(0, page.height() - line_height, page.width(), line_height),
                             Qt::AlignRight | Qt::AlignVCenter, number);
            int y = header_height;
            for (int i = p * per_page; i < std::min<int>(static_cast<int>(lines.size()), (p + 1) * per_page);
                 ++i) {
                const Line& line = lines[static_cast<std::size_t>(i)];
                painter.setFont(line.bold ? bold : font);
                const int indent = line.indent * 40;
                const auto cell = [&](int x, int width, const QString& text) {
                    const QFontMetrics shown(painter.font(), &writer);
                    painter.drawText(QRect(x, y, width - 12, line_height), Qt::AlignLeft | Qt::AlignVCenter,
                                     shown.elidedText(text, Qt::ElideRight, width - 12));
                };
                cell(indent, what_width - indent, line.what);
                cell(what_width, value_width, line.old_value);
                cell(what_width + value_width, value_width, line.new_value);
                y += line_height;
            }
        }
        if (!painter.end()) return temporary + ": cannot be written";
    }
    if (!QFile::exists(Q(temporary))) return temporary + ": cannot be written";
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        const std::string why = path + ": " + error.message();
        std::filesystem::remove(temporary, error);
        return why;
    }
    return {};
}

} // namespace cfr::gui
