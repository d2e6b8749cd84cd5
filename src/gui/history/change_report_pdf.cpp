/*
 * Paints a report layout into a PDF: the lines are split into pages of a fixed count, each page
 * gets the title with a rule under it and a page number at its foot, and each line gets three
 * cells for what, old value and new value. The PDF is written to a temporary file and renamed over
 * the target only after painting ends, so a failed write leaves any old file untouched.
 */
#include "gui/history/change_report_pdf.h"

#include "core/app/file_util.h"
#include "gui/widgets/style.h"

#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QPdfWriter>

#include <filesystem>
#include <system_error>

namespace cfr::gui {

std::string Write_Report_Layout_Pdf(const std::string& path, const Report_Layout& layout) {
    const std::string temporary = path + ".tmp";
    const std::vector<Report_Line>& lines = layout.lines;
    {
        // The writer and painter live in this block so the file is finished before it is checked
        // and renamed.
        QPdfWriter writer(Q(temporary));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        writer.setResolution(300);
        writer.setTitle(Q(layout.title));
        writer.setCreator(Q(layout.creator));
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
        // For example, a viewport 3300 high with line_height 48 has 96 for the header and 96 for
        // the footer, giving (3300 - 192) / 48 = 64 lines per page; at least one line per page
        // even when the page is too small.
        const int per_page = std::max(1, (page.height() - header_height - footer_height) / line_height);
        // Rounds up, and with no lines still gives one page carrying the title.
        const int pages = std::max(1, static_cast<int>((lines.size() + per_page - 1) / per_page));
        // For a width of 2000: 920 for the name column, then 540 each for the old and new values.
        const int what_width = page.width() * 46 / 100;
        const int value_width = (page.width() - what_width) / 2;
        const QString title = Q(layout.title);
        for (int p = 0; p < pages; ++p) {
            if (p > 0) writer.newPage();
            painter.setFont(bold);
            painter.drawText(QRect(0, 0, page.width(), line_height), Qt::AlignLeft | Qt::AlignVCenter, title);
            painter.drawLine(0, line_height + 4, page.width(), line_height + 4);
            painter.setFont(font);
            const QString number = Q(Page_Number_Text(layout, p + 1, pages));
            painter.drawText(QRect(0, page.height() - line_height, page.width(), line_height),
                             Qt::AlignRight | Qt::AlignVCenter, number);
            int y = header_height;
            // Page p shows lines p*per_page up to (p+1)*per_page, clipped at the last line.
            for (int i = p * per_page; i < std::min<int>(static_cast<int>(lines.size()), (p + 1) * per_page);
                 ++i) {
                const Report_Line& line = lines[static_cast<std::size_t>(i)];
                painter.setFont(line.bold ? bold : font);
                const int indent = line.indent * 40;
                const auto cell = [&](int x, int width, const QString& text, Qt::TextElideMode elide) {
                    // Measured with the font just set, bold or plain, so the elided text fits what
                    // is drawn; 12 is kept free at each cell's right.
                    const QFontMetrics shown(painter.font(), &writer);
                    painter.drawText(QRect(x, y, width - 12, line_height), Qt::AlignLeft | Qt::AlignVCenter,
                                     shown.elidedText(text, elide, width - 12));
                };
                // Names that differ only at their end (the octets of an address) keep that end.
                cell(indent, what_width - indent, Q(line.what), Qt::ElideMiddle);
                cell(what_width, value_width, Q(line.old_value), Qt::ElideRight);
                cell(what_width + value_width, value_width, Q(line.new_value), Qt::ElideRight);
                y += line_height;
            }
        }
        if (!painter.end()) return temporary + ": cannot be written";
    }
    if (!QFile::exists(Q(temporary))) return temporary + ": cannot be written";
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        // Taken before remove reuses `error`, so the rename's reason is the one returned.
        const std::string why = path + ": " + error.message();
        std::filesystem::remove(temporary, error);
        return why;
    }
    return {};
}

std::string Write_Change_Report_Pdf(const std::string& path, const Change_Report& report,
                                    const Shared_State& state) {
    return Write_Report_Layout_Pdf(path, Change_Report_Layout(report, state));
}

} // namespace cfr::gui
