/*
 * Runs the twin as a child QProcess and shows what it reports. Btn_StartClick builds the arguments
 * from the active project, the chosen broker and the program folder, then starts the process.
 * Standard output and standard error are collected in pending and pending_errors, split at
 * newlines and handed line by line to Show_Line, which parses each line as a twin event, keeps the
 * first endpoint from a ready event and the first broker named, and appends the text to the log.
 * Show_State ties the buttons and the broker choice to whether the process runs, and state_text
 * holds the index of the state text shown. Btn_StopClick ends the process, and both closing and
 * destroying the window go through it.
 */
#include "gui/update/TFTwin.h"

#include "core/twin/twin_launch.h"
#include "gui/widgets/style.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QVBoxLayout>

namespace cfr::gui {
namespace {

// Starting client size only: the constructor passes false for a fixed size, so the user can resize
// the window and resizeEvent lays out the body between the bands.
constexpr int Client_Width = 620;
constexpr int Client_Height = 460;
constexpr int Stop_Wait_Ms = 5000; // the twin disconnects from the broker and shuts its server down
// setMaximumBlockCount drops the oldest lines beyond this count, so a twin that runs for long does
// not grow the log without bound.
constexpr int Log_Lines = 5000;

} // namespace

TFTwin::TFTwin(Gui_Context& context_, QWidget* parent)
    : Base_Dialog(context_, parent, QStringLiteral("TFTwin"), Client_Width, Client_Height, false) {
    P_Body = new QWidget(this);
    P_Body->setObjectName(QStringLiteral("P_Body"));
    auto* grid = new QGridLayout;
    L_Broker = new QLabel(P_Body);
    L_Broker->setObjectName(QStringLiteral("L_Broker"));
    RB_Configured_Broker = new QRadioButton(P_Body);
    RB_Configured_Broker->setObjectName(QStringLiteral("RB_Configured_Broker"));
    RB_Configured_Broker->setChecked(true);
    RB_Typed_Broker = new QRadioButton(P_Body);
    RB_Typed_Broker->setObjectName(QStringLiteral("RB_Typed_Broker"));
    E_Broker = new QLineEdit(P_Body);
    E_Broker->setObjectName(QStringLiteral("E_Broker"));
    // Starts disabled because the configured broker is checked; the connection below enables the
    // field exactly while the typed-broker button is checked.
    E_Broker->setEnabled(false);
    connect(RB_Typed_Broker, &QRadioButton::toggled, E_Broker, &QLineEdit::setEnabled);
    L_Endpoint = new QLabel(P_Body);
    L_Endpoint->setObjectName(QStringLiteral("L_Endpoint"));
    E_Endpoint = new QLineEdit(P_Body);
    E_Endpoint->setObjectName(QStringLiteral("E_Endpoint"));
    E_Endpoint->setReadOnly(true);
    Btn_Copy = new QPushButton(P_Body);
    Btn_Copy->setObjectName(QStringLiteral("Btn_Copy"));
    // Never the dialog's default button: Enter in the broker field starts the twin, and a copy
    // of an endpoint not yet known must not wipe what the clipboard holds.
    Btn_Copy->setAutoDefault(false);
    connect(Btn_Copy, &QPushButton::clicked, this, [this] {
        if (!E_Endpoint->text().isEmpty()) QApplication::clipboard()->setText(E_Endpoint->text());
    });
    // Btn_StartClick ignores this while a twin runs or no project is open.
    connect(E_Broker, &QLineEdit::returnPressed, this, &TFTwin::Btn_StartClick);
    L_Broker_Used = new QLabel(P_Body);
    L_Broker_Used->setObjectName(QStringLiteral("L_Broker_Used"));
    // Selectable, so the broker the twin reports can be copied by hand.
    L_Broker_Used->setTextInteractionFlags(Qt::TextSelectableByMouse);
    L_State = new QLabel(P_Body);
    L_State->setObjectName(QStringLiteral("L_State"));
    M_Log = new QPlainTextEdit(P_Body);
    M_Log->setObjectName(QStringLiteral("M_Log"));
    M_Log->setReadOnly(true);
    M_Log->setMaximumBlockCount(Log_Lines);
    M_Log->setLineWrapMode(QPlainTextEdit::NoWrap);

    grid->addWidget(L_Broker, 0, 0);
    grid->addWidget(RB_Configured_Broker, 0, 1, 1, 2);
    grid->addWidget(RB_Typed_Broker, 1, 1);
    grid->addWidget(E_Broker, 1, 2);
    grid->addWidget(L_Endpoint, 2, 0);
    grid->addWidget(E_Endpoint, 2, 1, 1, 2);
    grid->addWidget(Btn_Copy, 2, 3);
    grid->addWidget(L_Broker_Used, 3, 0, 1, 3);
    grid->addWidget(L_State, 3, 3);
    // Only column 2, which holds the typed broker field and the end of the endpoint field, takes
    // the spare width.
    grid->setColumnStretch(2, 1);
    auto* column = new QVBoxLayout(P_Body);
    column->setContentsMargins(16, 8, 16, 8);
    column->addLayout(grid);
    // Stretch factor 1: the log takes all the height left under the grid.
    column->addWidget(M_Log, 1);

    // The buttons sit at fixed positions in the band, 110 wide with a 6-pixel gap: x = 16, 132,
    // 248.
    P_Button = new Button_Band(this);
    Btn_Start = new Picture_Button(P_Button, QStringLiteral("Btn_Start"));
    Btn_Start->setGeometry(16, 6, 110, 28);
    Btn_Stop = new Picture_Button(P_Button, QStringLiteral("Btn_Stop"));
    Btn_Stop->setGeometry(132, 6, 110, 28);
    Btn_Close = new Picture_Button(P_Button, QStringLiteral("Btn_Close"));
    Btn_Close->setGeometry(248, 6, 110, 28);
    connect(Btn_Start, &QPushButton::clicked, this, &TFTwin::Btn_StartClick);
    connect(Btn_Stop, &QPushButton::clicked, this, &TFTwin::Btn_StopClick);
    // Close goes through reject, which stops the twin before the dialog closes.
    connect(Btn_Close, &QPushButton::clicked, this, &TFTwin::reject);

    // Parented to the dialog, so it lives as long as the dialog; the destructor stops the process
    // first.
    twin = new QProcess(this);
    connect(twin, &QProcess::readyReadStandardOutput, this, &TFTwin::Read_Output);
    connect(twin, &QProcess::readyReadStandardError, this, &TFTwin::Read_Errors);
    connect(twin, &QProcess::finished, this, &TFTwin::Finished);
    // Each state change (starting, running, not running) refreshes the buttons and the broker
    // choice.
    connect(twin, &QProcess::stateChanged, this, [this] { Show_State(); });
    connect(twin, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A process that never starts emits no finished signal, so only this case sets the end
        // state and logs the reason here.
        if (error != QProcess::FailedToStart) return;
        M_Log->appendPlainText(QT(1615) + twin->errorString());
        state_text = 1614;
        Show_State();
    });
    Set_Lang();
    Show_State();
}

// Does nothing when no twin runs.
TFTwin::~TFTwin() {
    Btn_StopClick();
}

void TFTwin::Set_Lang() {
    setWindowTitle(QT(1602));
    P_Title->L_SW_Desc->setText(QT(1603));
    L_Broker->setText(QT(1604));
    RB_Configured_Broker->setText(QT(1605));
    RB_Typed_Broker->setText(QT(1606));
    E_Broker->setToolTip(QT(1617));
    E_Broker->setPlaceholderText(QStringLiteral("mqtt://127.0.0.1:1883"));
    L_Endpoint->setText(QT(1609));
    Btn_Copy->setText(QT(1610));
    Btn_Copy->setToolTip(QT(1618));
    Btn_Start->setText(QT(1607));
    Btn_Stop->setText(QT(1608));
    Btn_Close->setText(QT(1616));
    // Shows the current state text again in the new language.
    Show_State();
}

// The constructor set the software code once; this refreshes it each time the program shows the
// window.
void TFTwin::FormShow() {
    P_Title->L_SW_Code->setText(Q(context.state.SW_Code));
    Set_Lang();
}

void TFTwin::resizeEvent(QResizeEvent* event) {
    Base_Dialog::resizeEvent(event);
    // The body fills the space between the title band and the button band.
    P_Body->setGeometry(0, Title_Band_Height, width(), height() - Title_Band_Height - Button_Band_Height);
    P_Button->setGeometry(0, height() - Button_Band_Height, width(), Button_Band_Height);
}

QString TFTwin::Program() const {
    if (!Cli_Program.isEmpty()) return Cli_Program;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("cfr117-cli"));
}

void TFTwin::Btn_StartClick() {
    // Returns silently when a twin already runs or no project is open.
    if (Running() || context.state.Active_Project_Dir.empty()) return;
    // Clears everything from the last run: partial lines would otherwise be joined to the new
    // run's first line, and Show_Line only takes an endpoint or broker while these are empty.
    M_Log->clear();
    E_Endpoint->clear();
    pending.clear();
    pending_errors.clear();
    broker_used.clear();
    // An empty string is passed when the configured broker is chosen.
    const std::string broker = RB_Typed_Broker->isChecked() ? E_Broker->text().toStdString() : std::string();
    QStringList args;
    // Both argument builders take the same parameters, so Fleet_Twin only picks which one runs.
    const auto arguments = Fleet_Twin ? Fleet_Twin_Window_Arguments : Twin_Window_Arguments;
    for (const std::string& arg :
         arguments(context.state.Active_Project_Dir, broker, context.state.Program_Dir))
        args << Q(arg);
    // Set before start so the label shows the starting text as soon as stateChanged calls
    // Show_State; a failed start overwrites it in the errorOccurred handler.
    state_text = 1612;
    Show_State();
    twin->start(Program(), args);
}

void TFTwin::Btn_StopClick() {
    if (!Running()) return;
    twin->terminate(); // SIGTERM: the twin disconnects cleanly, so the broker does not send its will
    // Blocks the window for up to Stop_Wait_Ms, and up to twice that when the kill is needed.
    if (!twin->waitForFinished(Stop_Wait_Ms)) {
        twin->kill();
        twin->waitForFinished(Stop_Wait_Ms);
    }
}

void TFTwin::reject() {
    // Stops the twin first, then closes as any dialog does.
    Btn_StopClick();
    Base_Dialog::reject();
}

void TFTwin::Read_Output() {
    // Only complete lines are shown: a chunk "a\nb" shows "a" and keeps "b" until its newline
    // arrives or Finished flushes it.
    pending += twin->readAllStandardOutput();
    qsizetype newline;
    while ((newline = pending.indexOf('\n')) >= 0) {
        Show_Line(pending.left(newline).toStdString());
        pending.remove(0, newline + 1);
    }
}

void TFTwin::Read_Errors() {
    // The twin's errors come here as JSON lines too; node and cfr117-cli write plain sentences,
    // which are shown as they are.
    pending_errors += twin->readAllStandardError();
    qsizetype newline;
    while ((newline = pending_errors.indexOf('\n')) >= 0) {
        // Blank lines are dropped here, unlike on standard output.
        if (newline > 0) Show_Line(pending_errors.left(newline).toStdString());
        pending_errors.remove(0, newline + 1);
    }
}

void TFTwin::Show_Line(const std::string& line) {
    // Every line is logged; only the first ready event with an endpoint and the first broker named
    // change the fields, since both stay set until the next start.
    const Twin_Event event = Parse_Twin_Line(line);
    if (event.event == "ready" && !event.endpoint.empty() && E_Endpoint->text().isEmpty()) {
        E_Endpoint->setText(Q(event.endpoint));
        state_text = 1613;
        Show_State();
    }
    if (!event.broker.empty() && broker_used.isEmpty()) {
        broker_used = Q(event.broker);
        Show_State();
    }
    M_Log->appendPlainText(Q(Twin_Log_Text(event)));
}

void TFTwin::Finished(int exit_code, QProcess::ExitStatus) {
    // Reads what arrived after the last signal, then shows a last line that had no newline.
    Read_Output();
    if (!pending.isEmpty()) Show_Line(pending.toStdString());
    pending.clear();
    Read_Errors();
    // Trimmed, so trailing whitespace or a lone newline does not make an empty line.
    if (!pending_errors.trimmed().isEmpty()) Show_Line(pending_errors.trimmed().toStdString());
    pending_errors.clear();
    // Set after the flush, so a ready line among the last ones cannot leave the running text
    // shown.
    state_text = 1614;
    Show_State();
    // The exit status is not looked at; a non-zero code is appended, e.g. code 2 gives the end
    // text followed by " (2)".
    if (exit_code != 0) M_Log->appendPlainText(QT(1614) + QStringLiteral(" (%1)").arg(exit_code));
}

void TFTwin::Show_State() {
    // Running dereferences twin, so the check keeps Show_State usable before the process exists.
    const bool running = twin && Running();
    L_State->setText(QT(state_text));
    L_Broker_Used->setText(broker_used.isEmpty() ? QString() : QT(1619) + broker_used);
    Btn_Start->setEnabled(!running);
    Btn_Stop->setEnabled(running);
    RB_Configured_Broker->setEnabled(!running);
    RB_Typed_Broker->setEnabled(!running);
    // Overrides the toggled connection while running: the field stays locked even with the typed
    // broker checked.
    E_Broker->setEnabled(!running && RB_Typed_Broker->isChecked());
    // Copy is offered only once an endpoint has been received.
    Btn_Copy->setEnabled(!E_Endpoint->text().isEmpty());
}

} // namespace cfr::gui
