#include "gui/params/TFParGen.h"

#include "core/app/text_util.h"
#include "gui/history/history_hooks.h"
#include "gui/history/outside_edit.h"

#include "core/connect/connect_texts.h"
#include "core/params/par_gen_check.h"
#include "core/params/par_gen_file.h"
#include "gui/params/connection_test.h"
#include "gui/widgets/style.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>

namespace cfr::gui {
namespace {

constexpr int Client_Width = 460;
constexpr int Client_Height = 700;

} // namespace

TFParGen::TFParGen(Gui_Context& context_, QWidget* parent)
    : Base_Dialog(context_, parent, QStringLiteral("TFParGen"), Client_Width, Client_Height, false),
      values(Par_Defaults()) {
    setFont(Pixel_Font(11));
    // Only the height can be changed.
    setFixedWidth(Client_Width);
    setMinimumHeight(Title_Band_Height + Button_Band_Height + 2 * Category_Panel_Group::Header_Pixels);

    P_Button = new Button_Band(this);
    // Made before OK, so that it comes before OK and Cancel in the tab order.
    Btn_Test_Connection = new Picture_Button(P_Button, QStringLiteral("Btn_Test_Connection"));
    connect(Btn_Test_Connection, &QPushButton::clicked, this, &TFParGen::Btn_Test_ConnectionClick);
    Btn_OK = new Picture_Button(P_Button, QStringLiteral("Btn_OK"));
    Btn_Cancel = new Picture_Button(P_Button, QStringLiteral("Btn_Cancel"));
    connect(Btn_OK, &QPushButton::clicked, this, &TFParGen::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    CPG = new Category_Panel_Group(this);
    for (const Par_Panel& panel : Par_Panels) {
        Category_Panel* created = CPG->Add_Panel(QString::fromLatin1(panel.name));
        created->hide();
        CP[static_cast<std::size_t>(&panel - Par_Panels)] = created;
    }
    controls = std::make_unique<Par_Gen_Controls>(std::vector<Category_Panel*>(CP.begin(), CP.end()));
    for (int element = 0; element < Par_Count; ++element) {
        QWidget* widget = controls->Of_Element(element);
        switch (Par_Elements[element].box) {
        case Par_Box::Check:
            connect(static_cast<QCheckBox*>(widget), &QCheckBox::clicked, this,
                    [this, element] { On_Click(element); });
            break;
        case Par_Box::Drop_Down:
            connect(static_cast<QComboBox*>(widget), &QComboBox::currentIndexChanged, this,
                    [this, element] { On_Change(element); });
            break;
        case Par_Box::Octet:
            widget->installEventFilter(this);
            break;
        default:
            break;
        }
    }
    Place_Bands();
    Order_TAB_Panels_R117();
    Move_GroupBoxs();
    Set_Lang();
}

TFParGen::~TFParGen() = default;

void TFParGen::Order_TAB_Panels_R117() {
    // The headers keep the language of the start: Set_Lang leaves them alone.
    for (std::size_t i = 0; i < CP.size(); ++i) {
        CP[i]->Set_Caption(QStringLiteral("%1. ").arg(i + 1) + QT(Par_Panels[i].header));
        CP[i]->show();
    }
    CPG->Arrange();
}

void TFParGen::Set_Lang() {
    setWindowTitle(QT(400));
    P_Title->L_SW_Desc->setText(QT(401));
    Btn_OK->setText(QT(402));
    Btn_Cancel->setText(QT(403));
    Btn_OK->setToolTip(QT(404));
    Btn_Cancel->setToolTip(QT(405));
    Btn_Test_Connection->setText(QT(connect_text::Btn_Test_Connection));
    Btn_Test_Connection->setToolTip(QT(connect_text::Btn_Test_Connection_Hint));
    controls->Set_Texts([this](int index) { return QT(index); });
}

void TFParGen::Move_GroupBoxs() {
    controls->Take_Values(values);
    layout = Par_Relayout(values, CPG->Header_Height(), layout);
    controls->Apply_Layout(layout);
    for (std::size_t i = 0; i < CP.size(); ++i) CP[i]->Set_Full_Height(layout.panel_height[i]);
    CPG->Arrange();
    Follow_Tab_Order();
}

void TFParGen::Follow_Tab_Order() {
    // The fields as the rows stand on screen now; the buttons, left to right, end the round.
    QWidget* previous = nullptr;
    for (const int control : Par_Tab_Order(layout)) {
        QWidget* field = controls->Control(control);
        if (previous) setTabOrder(previous, field);
        previous = field;
    }
    setTabOrder(previous, Btn_Test_Connection);
    setTabOrder(Btn_Test_Connection, Btn_OK);
    setTabOrder(Btn_OK, Btn_Cancel);
}

void TFParGen::On_Change(int element) {
    if (Par_Triggers_Relayout(element)) Move_GroupBoxs();
}

void TFParGen::On_Click(int element) {
    if (Par_Triggers_Relayout(element)) Move_GroupBoxs();
}

void TFParGen::FormShow() {
    const std::string& file = context.state.ParGen_File;
    shown = Take_Shown_File(file);
    const Par_Read_Result read = Read_ParGen_File(file);
    values = read.values;
    file_not_read = !Par_File_Read_Whole(read);
    controls->Show_Values(values);
    Move_GroupBoxs();
    Centre_On_Screen();
    Focus_First_Field();
    if (const std::string problem = Read_Problem(read); !problem.empty()) {
        // Shown once the window is up, over it; OK then replaces the file.
        const std::string message = T(1180) + file + " (" + problem + ")";
        QTimer::singleShot(0, this, [this, message] { context.messages.Error(message); });
    }
}

void TFParGen::Focus_First_Field() {
    std::array<bool, Par_Panel_Count> open{};
    for (std::size_t i = 0; i < CP.size(); ++i) open[i] = !CP[i]->isHidden() && !CP[i]->Collapsed();
    const int first = Par_First_Field(layout, open);
    if (first < 0) return;
    QWidget* field = controls->Control(first);
    CPG->ensureWidgetVisible(field);
    field->setFocus(Qt::TabFocusReason);
}

bool TFParGen::Controllo_Dati() {
    const Par_Check_Failure failure = Check_Par_Values(values);
    if (failure.message == 0) return true;
    Show_Failed_Field(failure.element);
    context.messages.Error(T(failure.message));
    return false;
}

void TFParGen::Show_Failed_Field(int element) {
    const auto panel_of = [this](int control) {
        return CP[static_cast<std::size_t>(Par_Controls()[static_cast<std::size_t>(control)].panel)];
    };
    const int control = Par_Failure_Focus(layout, element);
    // The field's panel opens, and the panel of the option that hides the field when that is another.
    Category_Panel* panel = panel_of(Par_Control_Of_Element(element));
    panel->Set_Collapsed(false);
    if (control >= 0) panel_of(control)->Set_Collapsed(false);
    // The list takes its new height before it scrolls.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (control < 0) {
        CPG->ensureWidgetVisible(panel, 0, 0);
        return;
    }
    QWidget* field = controls->Control(control);
    CPG->ensureWidgetVisible(field, 0, Category_Panel_Group::Line_Pixels);
    field->setFocus(Qt::OtherFocusReason);
    // The next key replaces the value that was refused.
    if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
}

void TFParGen::Btn_OKClick() {
    controls->Take_Values(values);
    if (Refuse_Read_Only_Save(context)) return; // the input stays in the window
    if (!Controllo_Dati()) return;
    const std::string& file = context.state.ParGen_File;
    // The file could not be read, so the window shows defaults, not what the file holds.
    if (file_not_read && !context.messages.Question(Fill_Text(T(1675), {file}))) return;
    if (!Confirm_Replace_Changed(context, "Parameters window", shown, file)) return;
    const bool saved = Save_And_Record(context, "Parameters window", 0, [&] {
        const Save_Result written = Save_ParGen_File(file, values);
        // The old file is still whole and the input stays in the window.
        if (!written.ok) context.messages.Error(T(1181) + file + " (" + written.error + ")");
        return written.ok;
    });
    if (saved) accept();
}

void TFParGen::Btn_Test_ConnectionClick() {
    // The values as they stand in the window, before OK; the window's own are left as they are.
    Par_Values current = values;
    controls->Take_Values(current);
    Test_Connection_Of(this, context, current);
}

bool TFParGen::Dot_Key(QObject* box) {
    const int next = Par_Dot_Successor(controls->Element_Of(box));
    if (next < 0) return true;
    auto* successor = static_cast<QLineEdit*>(controls->Of_Element(next));
    if (successor->isVisible() && successor->isEnabled()) {
        successor->setFocus(Qt::OtherFocusReason);
        successor->selectAll();
    }
    return true;
}

bool TFParGen::eventFilter(QObject* watched, QEvent* event) {
    // "." in an octet box is never typed: it moves on to the next byte of the address.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->text() == QStringLiteral("."))
        return Dot_Key(watched);
    return Base_Dialog::eventFilter(watched, event);
}

void TFParGen::keyPressEvent(QKeyEvent* event) {
    // Escape does not cancel: only the Cancel button and the close button do.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    Base_Dialog::keyPressEvent(event);
}

void TFParGen::resizeEvent(QResizeEvent* event) {
    Base_Dialog::resizeEvent(event);
    Place_Bands();
}

void TFParGen::Place_Bands() {
    const int w = width();
    const int h = height();
    P_Button->setGeometry(0, h - Button_Band_Height, w, Button_Band_Height);
    Btn_Test_Connection->setGeometry(w - 383, 6, 136, 28);
    Btn_OK->setGeometry(w - 241, 6, 110, 28);
    Btn_Cancel->setGeometry(w - 125, 6, 110, 28);
    CPG->setGeometry(0, Title_Band_Height, w, h - Title_Band_Height - Button_Band_Height);
}

} // namespace cfr::gui
