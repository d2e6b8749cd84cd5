#include "gui/widgets/qt_ports.h"

#include "core/app/version.h"
#include "core/lang/count_texts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>
#include <utility>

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

// A box whose buttons carry the captions of the text table, when there is one.
int Show_Box(const Shared_State* texts, QMessageBox::Icon icon, const QString& text,
             QMessageBox::StandardButtons buttons, QMessageBox::StandardButton default_button,
             const QString& details = {}) {
    QMessageBox box(icon, Caption(), text, buttons, Message_Parent());
    box.setDefaultButton(default_button);
    if (!details.isEmpty()) box.setDetailedText(details);
    if (texts) {
        const std::pair<QMessageBox::StandardButton, int> captions[] = {
            {QMessageBox::Yes, Message_Button_Yes},
            {QMessageBox::No, Message_Button_No},
            {QMessageBox::Ok, Message_Button_OK}};
        for (const auto& [which, index] : captions)
            if (QAbstractButton* button = box.button(which))
                button->setText(QString::fromStdString(Button_Caption(texts->Text(index))));
    }
    return box.exec();
}

} // namespace

void Qt_Message_Box::Error(const std::string& text) {
    const QString whole = QString::fromStdString(text);
    const QStringList lines = whole.split(QLatin1Char('\n'));
    if (lines.size() <= Box_Lines + 2) {
        Show_Box(texts, QMessageBox::Critical, whole, QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    Show_Box(texts, QMessageBox::Critical, lines.mid(0, Box_Lines).join(QLatin1Char('\n')) + "\n...",
             QMessageBox::Ok, QMessageBox::Ok, whole);
}

void Qt_Message_Box::Warning(const std::string& text) {
    Show_Box(texts, QMessageBox::Warning, QString::fromStdString(text), QMessageBox::Ok, QMessageBox::Ok);
}

bool Qt_Message_Box::Question(const std::string& text) {
    return Show_Box(texts, QMessageBox::Question, QString::fromStdString(text),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void Qt_Message_Box::Information(const std::string& text) {
    Show_Box(texts, QMessageBox::Information, QString::fromStdString(text), QMessageBox::Ok, QMessageBox::Ok);
}

void Qt_Url_Opener::Open_Url(const std::string& url) {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

} // namespace cfr::gui
