#include "gui/app/TFTessaroeFirmWare.h"

#include "core/app/file_util.h"
#include "core/app/projects.h"
#include "core/app/settings.h"
#include "core/app/text_util.h"
#include "core/fleet/fleet.h"
#include "core/image/USaveBincc.h"
#include "core/lang/text_table.h"
#include "core/options/soft_options.h"
#include "gui/app/TFNew_Project.h"
#include "gui/app/TFOpenConf.h"
#include "gui/app/open_marker_question.h"
#include "gui/fleet/TFFleet.h"
#include "gui/history/TFHistory.h"
#include "gui/history/history_hooks.h"
#include "gui/map/TFData_Map.h"
#include "gui/options/TFAbout.h"
#include "gui/options/TFSoftOptions.h"
#include "gui/options/qt_http_client.h"
#include "gui/params/TFParGen.h"
#include "gui/tables/TFMQTT_Set_Topic.h"
#include "gui/tables/TFOPC_UA_Server_Access.h"
#include "gui/tables/TFTopicTemplate.h"
#include "gui/update/TFBoot.h"
#include "gui/widgets/base_dialog.h"
#include "gui/widgets/style.h"

#include <QCloseEvent>
#include <QFrame>
#include <QMouseEvent>
#include <QShowEvent>
#include <QStyle>
#include <QWindow>
#include <filesystem>

namespace cfr::gui {
namespace {

constexpr int Client_Width = 694;
constexpr int CreateBin_Top = 288;
constexpr int Separator_Right = 10 + 674; // Shape1, the line under the steps

QLabel* Make_Label(QWidget* parent, const char* name, int left, int top, const QFont& font,
                   bool grey = true) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // A size of its own: a label without one is measured as it is shown, before Fit_To_Texts could wait.
    label->setGeometry(left, top, 0, 0);
    label->setFont(font);
    // A palette, not a style sheet: each style sheet is parsed and polished before the window shows.
    if (grey) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Caption_Grey);
        label->setPalette(palette);
    }
    return label;
}

QFont Bold(QFont font) {
    font.setBold(true);
    return font;
}

} // namespace

TFTessaroeFirmWare::TFTessaroeFirmWare(Gui_Context& context_, Fit Fit_Texts)
    : QWidget(nullptr), context(context_), Device_Image(std::make_unique<USaveBincc>()),
      fit_pending(Fit_Texts == Fit::When_Exposed) {
    context.main_window = this;
    Shared_State& state = context.state;
    setObjectName(QStringLiteral("TFTessaroeFirmWare"));

    // 1. The text table starts empty; Load_Language fills it below.
    state.Text_Table.clear();

    // 2. Layout of every control.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Window_Colour);
    setPalette(palette);
    const QFont font = Window_Font();
    setFont(font);
    QFont code_font = font;
    code_font.setPointSize(24);

    L_SW_Code = Make_Label(this, "L_SW_Code", 16, 8, code_font);
    L_SW_Desc = Make_Label(this, "L_SW_Desc", 16, 42, Bold(font));
    L_Begin = Make_Label(this, "L_Begin", 16, 84, Bold(font));
    auto* Shape2 = new QFrame(this);
    Shape2->setObjectName(QStringLiteral("Shape2"));
    Shape2->setGeometry(80, 70, 348, 36);
    Shape2->setStyleSheet(
        QStringLiteral("QFrame#Shape2 { border: 1px solid silver; background: transparent; }"));
    L_Name_Conf = Make_Label(this, "L_Name_Conf", 87, 75, font);
    L_Name_Conf_L2 = Make_Label(this, "L_Name_Conf_L2", 87, 88, font);

    const auto make_button = [this](const char* name, int left, int top, int width, int height,
                                    QStyle::StandardPixmap icon) {
        auto* button = new Picture_Button(this, QString::fromLatin1(name));
        button->setGeometry(left, top, width, height);
        button_icons.emplace_back(button, icon);
        connect(button, &QPushButton::clicked, this, [this, button] { Btn_Click(button); });
        return button;
    };
    Btn_Info = make_button("Btn_Info", 516, 8, 50, 50, QStyle::SP_MessageBoxInformation);
    Btn_Opz = make_button("Btn_Opz", 574, 8, 50, 50, QStyle::SP_FileDialogDetailedView);
    Btn_Close = make_button("Btn_Close", 632, 8, 50, 50, QStyle::SP_DialogCloseButton);
    for (Picture_Button* button : {Btn_Info, Btn_Opz, Btn_Close}) button->setIconSize(QSize(32, 32));

    LL_Update = new QLabel(this);
    LL_Update->setObjectName(QStringLiteral("LL_Update"));
    LL_Update->setGeometry(208, 19, 294, 17);
    LL_Update->setTextFormat(Qt::RichText);
    LL_Update->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    LL_Update->hide();
    connect(LL_Update, &QLabel::linkActivated, this, &TFTessaroeFirmWare::LL_UpdateLinkClick);

    const int step_tops[5] = {128, 172, 216, 260, 304};
    for (int i = 0; i < 5; ++i)
        L_Step[i] =
            Make_Label(this, ("L_Step_" + std::to_string(i + 1)).c_str(), 16, step_tops[i], Bold(font));

    Btn_New = make_button("Btn_New", 80, 112, 170, 36, QStyle::SP_FileDialogNewFolder);
    Btn_Open = make_button("Btn_Open", 258, 112, 170, 36, QStyle::SP_DirOpenIcon);
    Btn_Prm_Gen = make_button("Btn_Prm_Gen", 80, 156, 170, 36, QStyle::SP_ComputerIcon);
    Btn_OPC_UA_Server_Access =
        make_button("Btn_OPC_UA_Server_Access", 80, 200, 170, 36, QStyle::SP_FileDialogListView);
    Btn_MQTT_Set_Topic =
        make_button("Btn_MQTT_Set_Topic", 80, 244, 170, 36, QStyle::SP_FileDialogContentsView);
    Btn_CreateBin = make_button("Btn_CreateBin", 80, CreateBin_Top, 170, 36, QStyle::SP_ArrowUp);
    // Beside the configuration's own steps, in the free place right of the parameters.
    Btn_History = make_button("Btn_History", 258, 156, 170, 36, QStyle::SP_FileDialogInfoView);
    // Beside the update step: the fleet is updated from the same configuration.
    Btn_Fleet = make_button("Btn_Fleet", 258, CreateBin_Top, 170, 36, QStyle::SP_DriveNetIcon);
    for (Picture_Button* step : {Btn_New, Btn_Open, Btn_Prm_Gen, Btn_OPC_UA_Server_Access, Btn_MQTT_Set_Topic,
                                 Btn_CreateBin, Btn_History, Btn_Fleet})
        step->Set_Left_Aligned(true);

    L_Kelvor = Make_Label(this, "L_Kelvor", 565, 304, Bold(font));
    L_Kelvor->setText(QStringLiteral("www.kelvor.example"));
    L_Kelvor->setCursor(Qt::PointingHandCursor);
    L_Kelvor->installEventFilter(this);

    auto* Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(10, CreateBin_Top + 51, 674, 1);
    QPalette silver = Shape1->palette();
    silver.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    Shape1->setPalette(silver);
    Shape1->setAutoFillBackground(true);
    setFixedSize(Client_Width, CreateBin_Top + 152);

    Timer_Update = new QTimer(this);
    Timer_Update->setObjectName(QStringLiteral("Timer_Update"));
    Timer_Update->setInterval(static_cast<int>(First_Update_Check_Ms));
    connect(Timer_Update, &QTimer::timeout, this, &TFTessaroeFirmWare::Timer_UpdateTimer);
    HTTP1 = std::make_unique<Qt_Http_Client>();

    // 3. Folders beside the program; a folder that cannot be created is ignored.
    Set_Program_Folders(state);
    for (const std::string* folder : {&state.Master_Dir, &state.Projects_Dir, &state.Language_Dir}) {
        std::error_code ec;
        std::filesystem::create_directory(*folder, ec);
    }

    // 4. - 6.
    state.Active_Project_Name.clear();
    state.Update_Read_Back = true;
    Read_Settings(state);
    Update_Timer_State();

    // 7. Titles.
    state.Main_Title = Main_Title_Text;
    state.SW_Code = SW_Code_Text;
    state.SW_Description = SW_Description_Text;
    setWindowTitle(Q(state.Main_Title));
    L_SW_Code->setText(Q(state.SW_Code));
    L_SW_Desc->setText(Q(state.SW_Description));

    // 8. - 12.
    Load_Language(state);
    Reopen_Remembered_Project(state);
    const Open_Mode mode = Ask_Open_Mode(context, state.Active_Project_Dir);
    if (mode == Open_Mode::Cancel) state.Active_Project_Dir.clear();
    Take_Open_Configuration(context, {}, mode);
    Set_Lang();
    Set_Files(state);
    Note_Outside_Change(context, "Open configuration");
    state.Row_Clipboard.clear();
}

TFTessaroeFirmWare::~TFTessaroeFirmWare() {
    Release_Open_Configuration(context);
    context.main_window = nullptr;
}

void TFTessaroeFirmWare::Create_Dialogs() {
    Dialogs& d = context.dialogs;
    dialogs_after_paint = false;
    if (d.FNew_Project) return;
    d.FNew_Project = new TFNew_Project(context, this);
    d.FOpenConf = new TFOpenConf(context, this);
    d.FAbout = new TFAbout(context, this);
    d.FSoftOptions = new TFSoftOptions(context, this);
    d.FParGen = new TFParGen(context, this);
    d.FOPC_UA_Server_Access = new TFOPC_UA_Server_Access(context, this);
    d.FBoot = new TFBoot(context, this);
    d.FMQTT_Set_Topic = new TFMQTT_Set_Topic(context, this);
    d.FTopicTemplate = new TFTopicTemplate(context, this);
    d.FData_Map = new TFData_Map(context, this);
    d.FHistory = new TFHistory(context, this);
    d.FFleet = new TFFleet(context, this);
}

void TFTessaroeFirmWare::Create_Dialogs_After_First_Paint() {
    if (!context.dialogs.FNew_Project) dialogs_after_paint = true;
}

void TFTessaroeFirmWare::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (!dialogs_after_paint) return;
    dialogs_after_paint = false;
    // After this paint has reached the screen.
    QTimer::singleShot(0, this, &TFTessaroeFirmWare::Create_Dialogs);
}

void TFTessaroeFirmWare::Set_Lang() {
    L_Begin->setText(Q(T(0)));
    for (int i = 0; i < 5; ++i) L_Step[i]->setText(Q(T(1 + i)));
    Btn_Info->setToolTip(Q(T(12)));
    Btn_Opz->setToolTip(Q(T(13)));
    Btn_Close->setToolTip(Q(T(14)));
    Btn_New->setText(Q(T(15)));
    Btn_Open->setText(Q(T(16)));
    Btn_CreateBin->setText(Q(T(17)));
    Btn_Prm_Gen->setText(Q(T(20)));
    Btn_OPC_UA_Server_Access->setText(Q(T(21)));
    Btn_New->setToolTip(Q(T(22)));
    Btn_Open->setToolTip(Q(T(23)));
    Btn_Prm_Gen->setToolTip(Q(T(24)));
    Btn_OPC_UA_Server_Access->setToolTip(Q(T(25)));
    Btn_CreateBin->setToolTip(Q(T(26)));
    Btn_MQTT_Set_Topic->setText(Q(T(53)));
    Btn_MQTT_Set_Topic->setToolTip(Q(T(54)));
    Btn_History->setText(Q(T(2002)));
    Btn_History->setToolTip(Q(T(2003)));
    Btn_Fleet->setText(Q(T(2176)));
    Btn_Fleet->setToolTip(Q(T(2177)));
    Set_Configuration_Labels(); // and fits the labels to the texts
}

void TFTessaroeFirmWare::Fit_To_Texts() {
    if (fit_pending) return;
    for (const auto& [button, icon] : button_icons)
        if (button->icon().isNull()) button->setIcon(style()->standardIcon(icon));
    for (QLabel* label : {L_SW_Code, L_SW_Desc, L_Begin, L_Name_Conf, L_Name_Conf_L2, L_Kelvor})
        label->adjustSize();
    for (QLabel* label : L_Step) label->adjustSize();
    // Its right edge on the separator's, whatever the font makes of the text: from 565 it would
    // touch the window's edge.
    L_Kelvor->move(std::min(565, Separator_Right - L_Kelvor->width()), 304);
    // The notice follows the language too, shown or not.
    Set_Update_Notice_Text();
}

void TFTessaroeFirmWare::Set_Configuration_Labels() {
    const Shared_State& state = context.state;
    if (!state.Active_Project_Dir.empty()) {
        L_Name_Conf->setText(Q(T(11)));
        L_Name_Conf_L2->setText(Q(state.Active_Project_Name + (context.read_only ? T(2056) : "")));
    } else {
        L_Name_Conf->setText(Q(T(9)));
        L_Name_Conf_L2->setText(Q(T(10)));
    }
    Fit_To_Texts();
}

void TFTessaroeFirmWare::Change_Language() {
    const Dialogs& d = context.dialogs;
    Set_Lang();
    if (d.FNew_Project) d.FNew_Project->Set_Lang();
    if (d.FOpenConf) d.FOpenConf->Set_Lang();
    if (d.FSoftOptions) d.FSoftOptions->Set_Lang();
    if (d.FBoot) d.FBoot->Set_Lang();
    if (d.FFleet) d.FFleet->Set_Lang();
    if (d.FParGen) d.FParGen->Set_Lang();
    if (d.FOPC_UA_Server_Access) d.FOPC_UA_Server_Access->Set_Lang();
    if (d.FMQTT_Set_Topic) d.FMQTT_Set_Topic->Set_Lang();
    if (d.FTopicTemplate) d.FTopicTemplate->Set_Lang();
    if (d.FData_Map) d.FData_Map->Set_Lang();
    if (d.FHistory) d.FHistory->Set_Lang();
}

void TFTessaroeFirmWare::Btn_Click(QObject* Sender) {
    Create_Dialogs();
    const Dialogs& d = context.dialogs;
    if (Sender == Btn_New) return Create_New_Project();
    if (Sender == Btn_Open) return Open_Project();
    if (Sender == Btn_Close) {
        close();
        return;
    }
    if (Sender == Btn_Info) {
        d.FAbout->exec();
        return;
    }
    if (Sender == Btn_Opz) {
        if (d.FSoftOptions->exec() == QDialog::Accepted) {
            Save_Setting();
            Update_Timer_State();
        }
        return;
    }
    // The remaining steps need an open configuration whose folder is still there.
    if (!Check_Open_Project(context.state)) {
        Set_Configuration_Labels();
        context.messages.Error(T(18));
        return;
    }
    if (Sender == Btn_Prm_Gen)
        d.FParGen->exec();
    else if (Sender == Btn_OPC_UA_Server_Access)
        d.FOPC_UA_Server_Access->exec();
    else if (Sender == Btn_MQTT_Set_Topic)
        d.FMQTT_Set_Topic->exec();
    else if (Sender == Btn_CreateBin)
        Update_Device();
    else if (Sender == Btn_History)
        d.FHistory->exec();
    else if (Sender == Btn_Fleet)
        Show_Fleet();
}

void TFTessaroeFirmWare::Show_Fleet() {
    TFFleet* fleet = context.dialogs.FFleet;
    // Not modal: the window stays at hand while its devices are updated. A second click brings
    // the open window forward without reloading what it shows.
    if (!fleet->isVisible()) fleet->show();
    fleet->raise();
    fleet->activateWindow();
}

void TFTessaroeFirmWare::Create_New_Project() {
    const std::string old_dir = context.state.Active_Project_Dir;
    if (context.dialogs.FNew_Project->exec() != QDialog::Accepted) return;
    Take_Open_Configuration(context, old_dir, Open_Mode::Edit);
    Set_Configuration_Labels();
}

void TFTessaroeFirmWare::Open_Project() {
    TFOpenConf* dialog = context.dialogs.FOpenConf;
    if (dialog->exec() != QDialog::Accepted) return;
    const std::string old_dir = context.state.Active_Project_Dir;
    const Open_Mode mode = Ask_Open_Mode(
        context,
        dialog->Name_Conf.empty() ? std::string() : Join_Path(context.state.Projects_Dir, dialog->Name_Conf));
    if (mode == Open_Mode::Cancel) return; // the configuration open before stays open
    Open_Project_Named(context.state, dialog->Name_Conf);
    Take_Open_Configuration(context, old_dir, mode);
    Note_Outside_Change(context, "Open configuration");
    Set_Configuration_Labels();
}

void TFTessaroeFirmWare::Update_Device() {
    Note_Outside_Change(context, "Update device");
    const Shared_State& state = context.state;
    // One update at a time: the updater takes its one job from beside itself, and the fleet's
    // update uses the same echo client and program folder.
    if (context.dialogs.FFleet && context.dialogs.FFleet->Updating()) {
        context.messages.Warning(T(2180));
        return;
    }
    // A fleet's template on its own would put its placeholders into the gateway: ask first.
    if (const std::string names = Template_Placeholder_Names(state.Active_Project_Dir);
        !names.empty() && !context.messages.Question(Fill_Text(T(2142), {names})))
        return;
    // A compile-ending error or a failed save stops here: no bank file changes and the update
    // dialog does not open, so no stale image can go to the gateway.
    const Compile_Result compiled = Device_Image->Compile_Device_Image(
        {state.ParGen_File, state.OPC_UA_Server_File, state.MQTT_Set_Topic_File});
    if (!compiled.ok) {
        context.messages.Error(T(28) + compiled.error);
        return;
    }
    const Multi_Save_Result saved = Device_Image->Save_Device_Image(state.Active_Project_Dir);
    if (!saved.ok) {
        context.messages.Error(T(29) + saved.failed_path.string() + " (" + saved.error + ")");
        return;
    }
    context.dialogs.FBoot->Form_Type = 1; // the Ethernet mode
    // The version check blocks the window for up to 10 s: it must not run inside the echo check
    // or the updater's wait. It is held while the update dialog is open and then goes on with the
    // time it had left.
    Update_Check.Hold(Now_Ms());
    Follow_Update_Check();
    context.dialogs.FBoot->exec();
    Update_Check.Resume(Update_Timer_Enabled(context.state), Now_Ms());
    Follow_Update_Check();
}

void TFTessaroeFirmWare::Save_Setting() {
    const Save_Result result = cfr::Save_Setting(context.state);
    if (!result.ok) context.messages.Error(T(27) + Settings_File(context.state) + " (" + result.error + ")");
}

void TFTessaroeFirmWare::Update_Timer_State() {
    // A running timer keeps its countdown: confirming the options must not postpone the check.
    const bool was_active = Update_Check.Active();
    Update_Check.Set_Enabled(Update_Timer_Enabled(context.state), Now_Ms());
    if (Update_Check.Active() != was_active) Follow_Update_Check();
}

void TFTessaroeFirmWare::Timer_UpdateTimer() {
    Timer_Update->stop();
    const bool newer = HTTP1 && Check_Version(*HTTP1, context.update_server);
    if (newer) Set_Update_Notice_Text();
    LL_Update->setVisible(newer);
    // The check may have held the window for seconds: the two hours count from its end.
    Update_Check.Checked(Now_Ms());
    Follow_Update_Check();
}

void TFTessaroeFirmWare::Follow_Update_Check() {
    if (Update_Check.Active())
        Timer_Update->start(static_cast<int>(Update_Check.Left_Ms(Now_Ms())));
    else
        Timer_Update->stop();
}

void TFTessaroeFirmWare::Set_Update_Notice_Text() {
    LL_Update->setText(Q(Update_Link_Markup(context.update_server, T(19))));
    Fit_Update_Notice();
}

void TFTessaroeFirmWare::Fit_Update_Notice() {
    if (fit_pending) return;
    // A notice longer than its line takes a second one, centred on the first, before Btn_Info.
    LL_Update->setWordWrap(false);
    LL_Update->setGeometry(208, 19, 294, 17);
    if (LL_Update->sizeHint().width() > LL_Update->width()) {
        LL_Update->setWordWrap(true);
        const int width = Btn_Info->x() - 8 - 208;
        const int height = LL_Update->heightForWidth(width);
        LL_Update->setGeometry(208, 19 + 17 / 2 - height / 2, width, height);
    }
}

void TFTessaroeFirmWare::LL_UpdateLinkClick(const QString& Link) {
    context.urls.Open_Url(S(Link));
}

void TFTessaroeFirmWare::L_KelvorClick() {
    context.urls.Open_Url(Server_Url(context.update_server, Home_Page_Path));
}

bool TFTessaroeFirmWare::eventFilter(QObject* watched, QEvent* event) {
    // Mapped and about to be painted for the first time: now the texts are measured.
    if (fit_pending && watched == windowHandle() && event->type() == QEvent::Expose &&
        windowHandle()->isExposed()) {
        fit_pending = false;
        windowHandle()->removeEventFilter(this);
        Fit_To_Texts();
    }
    if (watched == L_Kelvor && event->type() == QEvent::MouseButtonRelease) {
        L_KelvorClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFTessaroeFirmWare::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Centred as the program shows it; the dialogs open over it. Restoring a minimised window (a
    // show by the window system) leaves it where the user put it.
    if (!event->spontaneous()) Centre_On_Screen(*this);
    if (fit_pending && windowHandle()) windowHandle()->installEventFilter(this);
}

void TFTessaroeFirmWare::closeEvent(QCloseEvent* event) {
    // The open fleet is asked first, as closing its own window would (at work, or with rows not
    // saved): No keeps the program.
    if (TFFleet* fleet = context.dialogs.FFleet; fleet && fleet->isVisible() && !fleet->Ask_To_Close()) {
        event->ignore();
        return;
    }
    // Closing ends the program; a settings file that cannot be written is reported first.
    Save_Setting();
    event->accept();
}

} // namespace cfr::gui
