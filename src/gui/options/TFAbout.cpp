/*
 * Builds the about dialog: a logo, fixed captions and value labels at fixed points, a web address
 * and an OK button. The values (description, code, version and document code) are filled in on
 * each show from the shared state and build constants. Left-clicking the logo or the address opens
 * the home page through the context's URL opener.
 */
#include "gui/options/TFAbout.h"

#include "core/app/version.h"
#include "core/options/version_check.h"
#include "gui/options/about_logo.h"
#include "gui/widgets/style.h"

#include <QMouseEvent>
#include <algorithm>

namespace cfr::gui {
namespace {

constexpr int Client_Width = 425;
constexpr int Client_Height = 148;

QLabel* Make_Label(QWidget* parent, const char* name, int left, int top, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(left, top);
    // Sizing to the text gives each label the width and height its caption needs.
    label->adjustSize();
    return label;
}

} // namespace

TFAbout::TFAbout(Gui_Context& context_, QWidget* parent)
    : Base_Dialog(context_, parent, QStringLiteral("TFAbout"), Client_Width, Client_Height) {
    P_Title->hide(); // the about window has its logo instead of the title band

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(32, 24, 81, 81);
    Image2->setScaledContents(true);
    Image2->setPixmap(About_Logo(81));

    Label1 = Make_Label(this, "Label1", 128, 24, QStringLiteral("Software Tessaro "));
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSize(10);
    Label1->setFont(bold);
    // Bold at 10 points makes the text larger, so the label is sized again after the font change.
    Label1->adjustSize();
    Label2 = Make_Label(this, "Label2", 128, 39, QString());
    Label6 = Make_Label(this, "Label6", 128, 62, QStringLiteral("Software Code : "));
    Label9 = Make_Label(this, "Label9", 240, 62, QString());
    Label3 = Make_Label(this, "Label3", 128, 77, QStringLiteral("Version :"));
    Label10 = Make_Label(this, "Label10", 240, 77, QString());
    Label8 = Make_Label(this, "Label8", 128, 93, QStringLiteral("Document Code :"));
    Label12 = Make_Label(this, "Label12", 240, 93, QString());
    Label4 = Make_Label(this, "Label4", 316, 131, QStringLiteral("www.kelvor.example"));
    Label4->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline"));
    Label4->adjustSize();
    // An address too long for its place moves left rather than being cut at the window's edge.
    Label4->move(std::min(316, Client_Width - 4 - Label4->width()), 131);
    for (QLabel* link : {Image2, Label4}) {
        link->setCursor(Qt::PointingHandCursor);
        // Both are watched by eventFilter, which treats a left click on either one as a click on
        // the address.
        link->installEventFilter(this);
    }

    Btn_OK = new QPushButton(QStringLiteral("OK"), this);
    Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
    Btn_OK->setGeometry(32, 115, 81, 22);
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    Set_Lang();
}

void TFAbout::Set_Lang() {
    setWindowTitle(QStringLiteral("About CFR117"));
}

void TFAbout::FormShow() {
    const std::pair<QLabel*, QString> values[] = {
        {Label2, Q(context.state.SW_Description)},
        {Label9, Q(context.state.SW_Code)},
        {Label10, QString::fromLatin1(SW_Version)},
        {Label12, QString::fromLatin1(Document_Code)},
    };
    for (const auto& [label, text] : values) {
        label->setText(text);
        label->adjustSize();
    }
    // The size is fixed only at show time, after the labels have been filled.
    setFixedSize(Client_Width, Client_Height);
}

void TFAbout::Label4Click() {
    context.urls.Open_Url(Server_Url(context.update_server, Home_Page_Path));
}

bool TFAbout::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == Image2 || watched == Label4) && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Label4Click();
        return true;
    }
    return Base_Dialog::eventFilter(watched, event);
}

} // namespace cfr::gui
