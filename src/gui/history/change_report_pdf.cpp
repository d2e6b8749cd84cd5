#include "gui/history/change_report_pdf.h"

#include "core/app/file_util.h"
#include "gui/widgets/style.h"

#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextLayout>

#include <array>
#include <filesystem>
#include <system_error>

namespace cfr::gui {

namespace {

// A cell's text broken into the lines its column holds: at blanks where it can, anywhere where a
// value has none, so no part of a long value is ever cut off.
QStringList Wrapped(const QString& text, const QFont& font, QPaintDevice* device, int width) {
    QStringList lines;
    QTextLayout layout(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    if (lines.isEmpty()) lines << QString();
    return lines;
}

// One printed line of the page: a part of a report line, its three cells side by side.
struct Print_Line {
    int line = 0; // the report line it belongs to
    std::array<QString, 3> cells;
};

} // namespace

std::string Write_Report_Layout_Pdf(const std::string& path, const Report_Layout& layout) {
    // A temporary file of its own beside the report, renamed over it at the end and removed when
    // the painting fails: two reports saved at once never share one, and none is left behind.
    QSaveFile file(Q(path));
    if (!file.open(QIODevice::WriteOnly)) return path + ": " + file.errorString().toStdString();
    const std::vector<Report_Line>& lines = layout.lines;
    {
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        writer.setResolution(300);
        writer.setTitle(Q(layout.title));
        writer.setCreator(Q(layout.creator));
        QPainter painter;
        if (!painter.begin(&writer)) return path + ": cannot be written";
        QFont font = Pixel_Font(30);
        QFont bold = Pixel_Font(30, true);
        painter.setFont(font);
        const QFontMetrics metrics(font, &writer);
        const int line_height = metrics.height() + 8;
        const QRect page = painter.viewport();
        const int header_height = line_height * 2;
        const int footer_height = line_height * 2;
        const int per_page = std::max(2, (page.height() - header_height - footer_height) / line_height);
        const int what_width = page.width() * 46 / 100;
        const int value_width = (page.width() - what_width) / 2;
        const int lefts[3] = {0, what_width, what_width + value_width};
        const auto cell_width = [&](int column, int indent) {
            return (column == 0 ? what_width - indent : value_width) - 12;
        };

        // Every report line wrapped into printed lines, then laid out on pages: the column headings
        // open each page after the one where they stand.
        std::vector<Print_Line> printed;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const Report_Line& line = lines[i];
            const int indent = line.indent * 40;
            const QString texts[3] = {Q(line.what), Q(line.old_value), Q(line.new_value)};
            QStringList wrapped[3];
            int count = 1;
            for (int c = 0; c < 3; ++c) {
                wrapped[c] =
                    Wrapped(texts[c], line.bold ? bold : font, &writer, cell_width(c, c ? 0 : indent));
                count = std::max(count, static_cast<int>(wrapped[c].size()));
            }
            for (int part = 0; part < count; ++part) {
                Print_Line& out = printed.emplace_back();
                out.line = static_cast<int>(i);
                for (int c = 0; c < 3; ++c)
                    if (part < wrapped[c].size()) out.cells[static_cast<std::size_t>(c)] = wrapped[c][part];
            }
        }
        std::vector<Print_Line> heading_lines;
        for (const Print_Line& line : printed)
            if (line.line == layout.heading) heading_lines.push_back(line);
        const int repeat =
            static_cast<int>(heading_lines.size()) < per_page ? static_cast<int>(heading_lines.size()) : 0;
        std::vector<std::vector<const Print_Line*>> pages(1);
        for (const Print_Line& line : printed) {
            if (static_cast<int>(pages.back().size()) >= per_page) {
                pages.emplace_back();
                if (repeat && layout.heading >= 0 && line.line > layout.heading)
                    for (const Print_Line& heading : heading_lines) pages.back().push_back(&heading);
            }
            pages.back().push_back(&line);
        }

        const int page_count = static_cast<int>(pages.size());
        const QString title = Q(layout.title);
        for (int p = 0; p < page_count; ++p) {
            if (p > 0) writer.newPage();
            painter.setFont(bold);
            painter.drawText(QRect(0, 0, page.width(), line_height), Qt::AlignLeft | Qt::AlignVCenter, title);
            painter.drawLine(0, line_height + 4, page.width(), line_height + 4);
            painter.setFont(font);
            const QString number = Q(Page_Number_Text(layout, p + 1, page_count));
            painter.drawText(QRect(0, page.height() - line_height, page.width(), line_height),
                             Qt::AlignRight | Qt::AlignVCenter, number);
            int y = header_height;
            for (const Print_Line* line : pages[static_cast<std::size_t>(p)]) {
                const Report_Line& from = lines[static_cast<std::size_t>(line->line)];
                painter.setFont(from.bold ? bold : font);
                const int indent = from.indent * 40;
                for (int c = 0; c < 3; ++c) {
                    const int x = lefts[c] + (c ? 0 : indent);
                    painter.drawText(QRect(x, y, cell_width(c, c ? 0 : indent), line_height),
                                     Qt::AlignLeft | Qt::AlignVCenter,
                                     line->cells[static_cast<std::size_t>(c)]);
                }
                y += line_height;
            }
        }
        if (!painter.end()) return path + ": cannot be written";
    }
    if (!file.commit()) return path + ": " + file.errorString().toStdString();
    return {};
}

std::string Write_Change_Report_Pdf(const std::string& path, const Change_Report& report,
                                    const Shared_State& state) {
    return Write_Report_Layout_Pdf(path, Change_Report_Layout(report, state));
}

} // namespace cfr::gui
