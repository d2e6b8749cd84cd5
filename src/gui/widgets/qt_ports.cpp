#include "widgets/qt_ports.h"

#include "app/version.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

namespace cfr::gui {
namespace {

QWidget* Message_Parent() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

// Titled with the software code, whatever the executable is called.
QString Caption() {
    return QString::fromLatin1(SW_Code_Text);
}

// A box taller than the screen hides its OK button: a long message (a refused paste names every
// cell) shows its first lines and keeps the whole text behind "Show Details...".
constexpr int Box_Lines = 20;

} // namespace

void Qt_Message_Box::Error(const std::string& text) {
    const QString whole = QString::fromStdString(text);
    const QStringList lines = whole.split(QLatin1Char('\n'));
    if (lines.size() <= Box_Lines + 2) {
        QMessageBox::critical(Message_Parent(), Caption(), whole);
        return;
    }
    QMessageBox box(QMessageBox::Critical, Caption(),
                    lines.mid(0, Box_Lines).join(QLatin1Char('\n')) + "\n...", QMessageBox::Ok,
                    Message_Parent());
    box.setDetailedText(whole);
    box.exec();
}

void Qt_Message_Box::Warning(const std::string& text) {
    QMessageBox::warning(Message_Parent(), Caption(), QString::fromStdString(text));
}

bool Qt_Message_Box::Question(const std::string& text) {
    return QMessageBox::question(Message_Parent(), Caption(), QString::fromStdString(text),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void Qt_Message_Box::Information(const std::string& text) {
    QMessageBox::information(Message_Parent(), Caption(), QString::fromStdString(text));
}

void Qt_Url_Opener::Open_Url(const std::string& url) {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

} // namespace cfr::gui
