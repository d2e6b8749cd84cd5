#include "gui/update/TFBoot.h"

#include "core/app/ip_address.h"
#include "core/app/text_util.h"
#include "core/history/history.h"
#include "core/history/history_texts.h"
#include "core/update/deployments.h"
#include "core/update/device_update.h"
#include "gui/history/TFChanges.h"
#include "gui/update/TFTwin.h"
#include "gui/update/TFUpdate_Progress.h"
#include "gui/widgets/style.h"

#include <QApplication>
#include <QKeyEvent>

#include <filesystem>

namespace cfr::gui {
namespace {

// Band heights, top to bottom: title, address, options, buttons.
constexpr int Address_Top = 69;
constexpr int Address_Height = 49;
constexpr int Options_Top = Address_Top + Address_Height;
constexpr int Options_Height = 72;
constexpr int Buttons_Top = Options_Top + Options_Height;
// Below every other band, so that none of them moves: what the update brings to the gateway.
constexpr int Changes_Top = Buttons_Top + 40;
constexpr int Changes_Height = 36;
constexpr int Client_Width = 449;
constexpr int Client_Height = Changes_Top + Changes_Height;

constexpr int Octet_Width = 41;
constexpr int Octet_Step = 53; // box and the "." label after it
constexpr int Octet_Hints[4] = {1221, 1222, 1223, 1224};
constexpr int Option_Texts[3] = {1215, 1216, 1217};

class Qt_Event_Pump : public Event_Pump {
public:
    void Process_Pending() override { QApplication::processEvents(); }
};

QWidget* Band(QWidget* parent, const QString& name, int top, int height) {
    auto* band = new QWidget(parent);
    band->setObjectName(name);
    band->setGeometry(0, top, Client_Width, height);
    return band;
}

// The band has 75 pixels left beside the update button: a caption that does not fit there (in
// English or in a translation) gets a smaller font and narrower margins instead of being cut off.
QLabel* Label(QWidget* parent, const QString& name, int x, int y) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->move(x, y);
    return label;
}

} // namespace

TFBoot::TFBoot(Gui_Context& context_, QWidget* parent)
    : Base_Dialog(context_, parent, QStringLiteral("TFBoot"), Client_Width, Client_Height) {
    P_IP_Address = Band(this, QStringLiteral("P_IP_Address"), Address_Top, Address_Height);
    L_IP_Address = Label(P_IP_Address, QStringLiteral("L_IP_Address"), 16, 5);
    L_IP_Address->setMinimumWidth(400);
    QLineEdit** boxes[4] = {&E_IP1, &E_IP2, &E_IP3, &E_IP4};
    for (int i = 0; i < 4; ++i) {
        auto* box = new QLineEdit(QStringLiteral("0"), P_IP_Address);
        box->setObjectName(QStringLiteral("E_IP%1").arg(i + 1));
        box->setGeometry(16 + i * Octet_Step, 22, Octet_Width, 21);
        box->installEventFilter(this);
        *boxes[i] = box;
        if (i < 3) {
            QLabel* dot =
                Label(P_IP_Address, QStringLiteral("L_Dot%1").arg(i + 1), 16 + i * Octet_Step + 45, 24);
            dot->setText(QStringLiteral("."));
        }
    }

    P_Options = Band(this, QStringLiteral("P_Options"), Options_Top, Options_Height);
    L_Update_Option = Label(P_Options, QStringLiteral("L_Update_Option"), 16, 5);
    L_Update_Option->setMinimumWidth(400);
    CB_Update_Options = new QComboBox(P_Options); // a list: no free text
    CB_Update_Options->setObjectName(QStringLiteral("CB_Update_Options"));
    CB_Update_Options->setGeometry(16, 22, 228, 22);
    CB_Update_Option_Read_Back = new QCheckBox(P_Options);
    CB_Update_Option_Read_Back->setObjectName(QStringLiteral("CB_Update_Option_Read_Back"));
    CB_Update_Option_Read_Back->setGeometry(16, 48, 400, 20);

    P_Button = new Button_Band(this);
    P_Button->setGeometry(0, Buttons_Top, Client_Width, 40);
    Btn_Cancel = new Picture_Button(P_Button, QStringLiteral("Btn_Cancel"));
    Btn_Cancel->setGeometry(16, 6, 110, 28);
    Btn_Update = new Picture_Button(P_Button, QStringLiteral("Btn_Update"));
    Btn_Update->setGeometry(132, 6, 228, 28);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TFBoot::reject);
    connect(Btn_Update, &QPushButton::clicked, this, &TFBoot::Btn_UpdateClick);
    // The desk twin, in the free space right of the update options: the 75 pixels the button band
    // has left beside the update button cut its caption in every language.
    Btn_Run_On_Desk = new Picture_Button(P_Options, QStringLiteral("Btn_Run_On_Desk"));
    Btn_Run_On_Desk->setGeometry(256, 21, Client_Width - 16 - 256, 24); // level with the options list
    connect(Btn_Run_On_Desk, &QPushButton::clicked, this, &TFBoot::Btn_Run_On_DeskClick);

    // Title band, address, options, buttons.
    QWidget* order[] = {
        E_IP1,      E_IP2,      E_IP3,          E_IP4, CB_Update_Options, CB_Update_Option_Read_Back,
        Btn_Cancel, Btn_Update, Btn_Run_On_Desk};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);

    P_Changes = Band(this, QStringLiteral("P_Changes"), Changes_Top, Changes_Height);
    L_Update_Changes = Label(P_Changes, QStringLiteral("L_Update_Changes"), 16, 0);
    L_Update_Changes->setGeometry(16, 0, Client_Width - 16 - 110 - 24, Changes_Height);
    L_Update_Changes->setWordWrap(true);
    Btn_Update_Changes = new Picture_Button(P_Changes, QStringLiteral("Btn_Update_Changes"));
    Btn_Update_Changes->setGeometry(Client_Width - 16 - 110, 4, 110, 26);
    connect(Btn_Update_Changes, &QPushButton::clicked, this, &TFBoot::Btn_Update_ChangesClick);
    setTabOrder(Btn_Run_On_Desk, Btn_Update_Changes);
    for (QLineEdit* box : E_IP()) connect(box, &QLineEdit::textChanged, this, [this] { Count_Changes(); });

    F_Update_Progress = new TFUpdate_Progress(context, this);
    F_Twin = new TFTwin(context, this);
    F_Changes = new TFChanges(context, this);
    Set_Lang();
}

void TFBoot::Count_Changes() {
    const std::string& dir = context.state.Active_Project_Dir;
    changes = dir.empty() ? Update_Changes{} : Changes_Since_Last_Update(dir, S(IP_Address_Text()));
    Show_Change_Count();
}

void TFBoot::Show_Change_Count() {
    Btn_Update_Changes->setEnabled(!changes.first);
    if (changes.first)
        L_Update_Changes->setText(QT(2031));
    else
        L_Update_Changes->setText(
            Q(Format_Text(T(2030), {static_cast<long long>(changes.diff.changes.size())})));
}

void TFBoot::Btn_Update_ChangesClick() {
    if (busy || changes.first) return;
    Change_Report report;
    report.configuration = context.state.Active_Project_Name;
    // The record by its folder in the configuration, the configuration by its name.
    report.before = {std::string(Deployments_Folder) + "/" +
                         std::filesystem::path(changes.last_folder).filename().string(),
                     changes.last_time, changes.last_user};
    report.after = Configuration_Side(context.state.Active_Project_Dir, context.state.Active_Project_Name);
    report.changes = changes.diff.changes;
    report.problems = changes.diff.problems;
    F_Changes->Show_Report(report);
    F_Changes->exec();
}

void TFBoot::Set_Lang() {
    setWindowTitle(QT(1202));
    P_Title->L_SW_Desc->setText(QT(1203));
    L_IP_Address->setText(QT(1206));
    const auto boxes = E_IP();
    for (std::size_t i = 0; i < boxes.size(); ++i) boxes[i]->setToolTip(QT(Octet_Hints[i]));
    L_Update_Option->setText(QT(1214));
    CB_Update_Options->clear();
    for (const int text : Option_Texts) CB_Update_Options->addItem(QT(text));
    CB_Update_Options->setCurrentIndex(0);
    CB_Update_Options->setToolTip(QT(1232));
    CB_Update_Option_Read_Back->setText(QT(1218));
    CB_Update_Option_Read_Back->setToolTip(QT(1233));
    Btn_Cancel->setText(QT(1219));
    Btn_Cancel->setToolTip(QT(1234));
    Btn_Update->setText(QT(1220));
    Btn_Update->setToolTip(QT(1235));
    Btn_Run_On_Desk->setText(QT(1600));
    Btn_Run_On_Desk->setToolTip(QT(1601));
    Btn_Update_Changes->setText(QT(2029));
    Btn_Update_Changes->setToolTip(QT(2045));
    Show_Change_Count();
    F_Update_Progress->Set_Lang();
    F_Changes->Set_Lang();
    F_Twin->Set_Lang();
}

void TFBoot::FormShow() {
    Set_Lang();
    P_Title->L_SW_Code->setText(Q(context.state.SW_Code));
    const Shared_State& state = context.state;
    // The count follows the address typed; while the boxes are filled here it is made once, below.
    const QSignalBlocker quiet[] = {QSignalBlocker(E_IP1), QSignalBlocker(E_IP2), QSignalBlocker(E_IP3),
                                    QSignalBlocker(E_IP4)};
    if (!state.Device_IP_Address.empty()) {
        const IP_Address_Check address = Check_IP_Address(state.Device_IP_Address);
        if (address.ok) {
            const auto boxes = E_IP();
            for (std::size_t i = 0; i < boxes.size(); ++i) boxes[i]->setText(Q(address.octets[i]));
        }
    }
    const int option = state.Update_Option_Index;
    CB_Update_Options->setCurrentIndex(option >= 0 && option < CB_Update_Options->count() ? option : 0);
    CB_Update_Option_Read_Back->setChecked(state.Update_Read_Back);
    Count_Changes();
    Enter_Box(E_IP1);
}

void TFBoot::Enter_Box(QLineEdit* box) {
    // Whatever the box holds is selected, so typing replaces it.
    box->setFocus();
    box->selectAll();
}

bool TFBoot::eventFilter(QObject* watched, QEvent* event) {
    // "." moves on to the next box and is never entered, so an address can be typed in one go.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->text() == QStringLiteral(".")) {
        const auto boxes = E_IP();
        for (std::size_t i = 0; i + 1 < boxes.size(); ++i)
            if (watched == boxes[i]) Enter_Box(boxes[i + 1]);
        return true;
    }
    return Base_Dialog::eventFilter(watched, event);
}

QString TFBoot::IP_Address_Text() const {
    return E_IP1->text() + '.' + E_IP2->text() + '.' + E_IP3->text() + '.' + E_IP4->text();
}

void TFBoot::Set_Busy(bool on) {
    busy = on;
    // The window repaints during the check and the wait but takes no input, so nothing can start twice.
    P_IP_Address->setEnabled(!on);
    P_Options->setEnabled(!on);
    P_Button->setEnabled(!on);
    P_Changes->setEnabled(!on);
}

void TFBoot::reject() {
    if (!busy) Base_Dialog::reject();
}

void TFBoot::Btn_UpdateClick() {
    if (busy) return;
    if (!context.echo || !context.programs || !context.clock) {
        context.messages.Error(T(1237)); // a configurator built without its update ports
        return;
    }
    const Update_Choice choice{S(IP_Address_Text()), CB_Update_Options->currentIndex(),
                               CB_Update_Option_Read_Back->isChecked(), true};
    // The record keeps the history's head: what the configuration's history said when it was sent.
    const History_Head head = Current_History_Head(context.state.Active_Project_Dir);
    Set_Busy(true);
    Qt_Event_Pump events;
    Update_Ports ports{*context.echo,
                       *context.clock,
                       events,
                       *context.programs,
                       F_Update_Progress,
                       context.messages,
                       {context.updater_wait_ms, 10}};
    Run_Ethernet_Update(context.state, choice, ports, nullptr, head.seq, head.sha);
    Count_Changes(); // a new deployment record: nothing to bring any more
    Set_Busy(false);
    Btn_Update->setFocus();
}

void TFBoot::Btn_Run_On_DeskClick() {
    if (busy) return;
    // Not modal: the integrator keeps the log in view while working in other programs.
    F_Twin->show();
    F_Twin->raise();
    F_Twin->activateWindow();
}

} // namespace cfr::gui
