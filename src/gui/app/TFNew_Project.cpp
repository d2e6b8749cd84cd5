/*
 * Dialog that asks for the name of a new configuration and creates it. OK and Enter both run
 * Btn_OKClick, which on success clears the read-only flag, records the change in the history and
 * closes the dialog.
 */
#include "gui/app/TFNew_Project.h"

#include "core/app/projects.h"
#include "gui/history/history_hooks.h"
#include "gui/widgets/style.h"

namespace cfr::gui {

TFNew_Project::TFNew_Project(Gui_Context& context_, QWidget* parent)
    : Base_Dialog(context_, parent, QStringLiteral("TFNew_Project"), 331, 162) {
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(16, 70);
    E_New_Proj = new QLineEdit(this);
    E_New_Proj->setObjectName(QStringLiteral("E_New_Proj"));
    E_New_Proj->setGeometry(16, 94, 297, 21);
    // Enter in the name field confirms like OK.
    connect(E_New_Proj, &QLineEdit::returnPressed, this, &TFNew_Project::Btn_OKClick);

    auto* P_Button = new Button_Band(this);
    // The button band fills the bottom 40 pixels of the fixed 331 × 162 dialog, and the buttons
    // sit 232 and 116 pixels from its right edge.
    P_Button->setGeometry(0, 162 - 40, 331, 40);
    Btn_OK = new Picture_Button(P_Button, QStringLiteral("Btn_OK"));
    Btn_OK->setGeometry(331 - 232, 6, 110, 28);
    Btn_Cancel = new Picture_Button(P_Button, QStringLiteral("Btn_Cancel"));
    Btn_Cancel->setGeometry(331 - 116, 6, 110, 28);
    connect(Btn_OK, &QPushButton::clicked, this, &TFNew_Project::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    Set_Lang();
}

void TFNew_Project::Set_Lang() {
    setWindowTitle(QT(100));
    P_Title->L_SW_Desc->setText(QT(101));
    Label1->setText(QT(102));
    Label1->adjustSize();
    E_New_Proj->setToolTip(QT(108));
    Btn_OK->setText(QT(103));
    Btn_OK->setToolTip(QT(109));
    Btn_Cancel->setText(QT(104));
    Btn_Cancel->setToolTip(QT(110));
}

void TFNew_Project::FormShow() {
    // Each showing starts with an empty name, so a name typed earlier is never reused.
    E_New_Proj->clear();
    E_New_Proj->setFocus();
}

void TFNew_Project::Btn_OKClick() {
    // The name is used exactly as typed, blanks included.
    const int error = Create_New_Project(context.state, S(E_New_Proj->text()));
    // On failure the dialog stays open with the name still in the field, so it can be corrected.
    if (error != 0) {
        context.messages.Error(T(error));
        return;
    }
    context.read_only = false; // a new configuration is nobody else's
    Note_Outside_Change(context, "New configuration");
    accept();
}

} // namespace cfr::gui
