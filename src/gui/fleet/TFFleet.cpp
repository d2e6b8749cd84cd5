/*
 * A non-modal window for a device fleet. It holds an editable sheet loaded from the
 * configuration's fleet CSV file, a status list with one row per device, and buttons that check,
 * compile or update the devices. FormShow loads the file into the sheet. Start_Job reads the sheet
 * back through Load_Sheet and builds a Fleet_Job on copies, and Run executes it on the worker
 * thread. Events and the final result come back to the GUI thread through Post, where Show_Event
 * and Show_End fill the status list, progress bars and log. The busy flag and Set_Busy lock the
 * controls while a job runs, and file_whole records whether the sheet shows all of the file.
 */
#include "gui/fleet/TFFleet.h"

#include "core/app/file_util.h"
#include "core/app/text_util.h"
#include "core/fleet/fleet_compile.h"
#include "core/fleet/fleet_update.h"
#include "core/lang/text_table.h"
#include "core/tables/table_csv.h"
#include "core/update/deployments.h"
#include "gui/history/history_hooks.h"
#include "gui/update/TFTwin.h"
#include "gui/widgets/file_chooser.h"
#include "gui/widgets/rule_grid.h"

#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QTime>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <memory>

namespace cfr::gui {
namespace {

constexpr int Client_Width = 980;
constexpr int Client_Height = 640;
// The sheet: line 1 the column names and up to Fleet_Max_Devices devices.
constexpr int Sheet_Lines = Fleet_Max_Devices + 1;
// Show_Sheet never makes fewer columns than this, even for a narrow table.
constexpr int Sheet_Min_Columns = 12;
constexpr int Sheet_Max_Columns = 256; // a fleet table has a few; more is a wrong file
// Texts of the three update options, in combo order. FormShow accepts a stored index only in the
// range 0 to 2.
constexpr int Option_Texts[3] = {1215, 1216, 1217};
// Status list captions, in Status_Col order.
constexpr int Status_Texts[] = {2156, 2157, 2158, 2159, 2160, 2161, 2162};
// Their widths: the progress column is in view at the window's first size.
constexpr int Status_Widths[] = {110, 110, 140, 140, 140, 140};

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Spreadsheet-style column names with no zero digit. 1 gives A and 26 gives Z. For 27: (27-1)%26=0
// gives 'A', then n=26/26=1 prepends 'A', giving "AA". Column 0 gives an empty string.
std::string Column_Letters(int col) {
    std::string letters;
    for (int n = col; n > 0; n = (n - 1) / 26) letters.insert(letters.begin(), char('A' + (n - 1) % 26));
    return letters;
}

// Row 0 holds the letter captions and column 0 the 44-pixel row numbers. Data therefore sits at
// rows 1..Sheet_Lines and columns 1..columns, which is why the table gets one extra row and one
// extra column.
Rule_Table Sheet_Table(int columns) {
    std::vector<Rule_Column> cols(static_cast<std::size_t>(columns) + 1, Rule_Column{});
    cols[0].width = 44;
    for (std::size_t i = 1; i < cols.size(); ++i) cols[i].width = 110;
    Rule_Table table(std::move(cols), Sheet_Lines + 1);
    for (int col = 1; col <= columns; ++col) table.Set_Text(0, col, Column_Letters(col));
    table.Number_Rows();
    return table;
}

} // namespace

TFFleet::TFFleet(Gui_Context& context_, QWidget* parent)
    : Base_Dialog(context_, parent, QStringLiteral("TFFleet"), Client_Width, Client_Height, false) {
    P_Body = new QWidget(this);
    P_Body->setObjectName(QStringLiteral("P_Body"));
    auto* body = new QVBoxLayout(P_Body);
    body->setContentsMargins(16, 4, 16, 4);

    L_Sheet = new QLabel(P_Body);
    L_Sheet->setObjectName(QStringLiteral("L_Sheet"));
    L_Sheet->setWordWrap(true);
    body->addWidget(L_Sheet);
    ASG_Fleet = new Rule_Grid(P_Body);
    ASG_Fleet->setObjectName(QStringLiteral("ASG_Fleet"));
    ASG_Fleet->Set_Table(Sheet_Table(Sheet_Min_Columns));
    ASG_Fleet->Set_Options(&context.state);
    ASG_Fleet->Set_Editing(Edit_Rules{}, context.state, context.messages);
    // The stretch factors 3, 2 and 1 give the sheet most of the spare height, then the status
    // list, then the log.
    body->addWidget(ASG_Fleet, 3);

    // Status_Widths has one entry fewer than Status_Texts, so the loop below leaves the last
    // column unsized and it stretches to the list's edge.
    SG_Status = new QTableWidget(0, static_cast<int>(std::size(Status_Texts)), P_Body);
    SG_Status->setObjectName(QStringLiteral("SG_Status"));
    SG_Status->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SG_Status->setSelectionBehavior(QAbstractItemView::SelectRows);
    SG_Status->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A list of rows, not a sheet: Tab leaves it.
    SG_Status->setTabKeyNavigation(false);
    for (int col = 0; col < static_cast<int>(std::size(Status_Widths)); ++col)
        SG_Status->setColumnWidth(col, Status_Widths[col]); // "passed at 12:00:00" on one line
    SG_Status->horizontalHeader()->setStretchLastSection(true);
    body->addWidget(SG_Status, 2);

    auto* options = new QHBoxLayout;
    L_Update_Option = new QLabel(P_Body);
    L_Update_Option->setObjectName(QStringLiteral("L_Update_Option"));
    CB_Update_Options = new QComboBox(P_Body);
    CB_Update_Options->setObjectName(QStringLiteral("CB_Update_Options"));
    CB_Update_Option_Read_Back = new QCheckBox(P_Body);
    CB_Update_Option_Read_Back->setObjectName(QStringLiteral("CB_Update_Option_Read_Back"));
    PB_Overall = new QProgressBar(P_Body);
    PB_Overall->setObjectName(QStringLiteral("PB_Overall"));
    PB_Overall->setRange(0, 100);
    PB_Overall->setValue(0);
    options->addWidget(L_Update_Option);
    options->addWidget(CB_Update_Options);
    options->addWidget(CB_Update_Option_Read_Back);
    options->addWidget(PB_Overall, 1);
    body->addLayout(options);

    M_Log = new QPlainTextEdit(P_Body);
    M_Log->setObjectName(QStringLiteral("M_Log"));
    M_Log->setReadOnly(true);
    body->addWidget(M_Log, 1);

    P_Button = new Button_Band(this);
    auto* buttons = new QHBoxLayout(P_Button);
    buttons->setContentsMargins(16, 6, 16, 6);
    // Captures the local button layout by reference, so it is only usable during construction.
    const auto make_button = [&](Picture_Button*& button, const char* name, void (TFFleet::*click)()) {
        button = new Picture_Button(P_Button, QString::fromLatin1(name));
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, click);
    };
    make_button(Btn_Save, "Btn_Save", &TFFleet::Btn_SaveClick);
    make_button(Btn_Import, "Btn_Import", &TFFleet::Btn_ImportClick);
    make_button(Btn_Export, "Btn_Export", &TFFleet::Btn_ExportClick);
    make_button(Btn_Check, "Btn_Check", &TFFleet::Btn_CheckClick);
    make_button(Btn_Compile, "Btn_Compile", &TFFleet::Btn_CompileClick);
    make_button(Btn_Update, "Btn_Update", &TFFleet::Btn_UpdateClick);
    make_button(Btn_Run_On_Desk, "Btn_Run_On_Desk", &TFFleet::Btn_Run_On_DeskClick);
    make_button(Btn_Stop, "Btn_Stop", &TFFleet::Btn_StopClick);
    buttons->addStretch(1);
    Btn_Close = new Picture_Button(P_Button, QStringLiteral("Btn_Close"));
    buttons->addWidget(Btn_Close);
    connect(Btn_Close, &QPushButton::clicked, this, &TFFleet::reject);
    // Stop is enabled only while a job runs; Set_Busy switches it.
    Btn_Stop->setEnabled(false);

    F_Twin = new TFTwin(context, this);
    F_Twin->Fleet_Twin = true;
    // The guide's promise: the fleet works beside the main window.
    setModal(false);
    // Installed on the whole application, so key presses in the grid's cell editors also reach
    // eventFilter. The destructor removes it first.
    qApp->installEventFilter(this);
    Set_Lang();
}

// The worker thread posts back to this window, so it is stopped and joined before the members go.
TFFleet::~TFFleet() {
    qApp->removeEventFilter(this);
    if (job) job->Request_Stop(); // ends an updater's wait too: the thread ends at once
    if (worker.joinable()) worker.join();
}

// Ctrl+Tab and Ctrl+Shift+Tab (or Backtab) inside the sheet or the status list move the focus to
// the next or previous control. This only happens while this window is active, and returns true so
// the list does not act on the key. Other events pass to Base_Dialog.
bool TFFleet::eventFilter(QObject* object, QEvent* event) {
    if (event->type() == QEvent::KeyPress && object->isWidgetType()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        auto* widget = static_cast<QWidget*>(object);
        const bool in_list = widget == ASG_Fleet || ASG_Fleet->isAncestorOf(widget) || widget == SG_Status ||
                             SG_Status->isAncestorOf(widget);
        if (tab && (key->modifiers() & Qt::ControlModifier) && in_list && isActiveWindow()) {
            const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            const auto in_sheet = [this] {
                QWidget* focus = QApplication::focusWidget();
                return focus == ASG_Fleet || ASG_Fleet->isAncestorOf(focus);
            };
            const bool from_sheet = in_sheet();
            // Leaving the sheet closes its editor, which keeps what was typed; from the editor the
            // first step only reaches the sheet itself.
            focusNextPrevChild(!back);
            // Leaving an open cell editor takes two focus steps: the first lands on the sheet, the
            // second leaves it.
            if (from_sheet && in_sheet()) focusNextPrevChild(!back);
            return true;
        }
    }
    return Base_Dialog::eventFilter(object, event);
}

void TFFleet::Set_Lang() {
    setWindowTitle(QT(2143));
    P_Title->L_SW_Desc->setText(QT(2144));
    L_Sheet->setText(QT(2145));
    QStringList captions;
    for (const int text : Status_Texts) captions << QT(text);
    SG_Status->setHorizontalHeaderLabels(captions);
    L_Update_Option->setText(QT(1214));
    // Clearing the combo loses its selection, so the index is kept and restored. The -1 of the
    // first, empty call becomes 0.
    const int option = CB_Update_Options->currentIndex();
    CB_Update_Options->clear();
    for (const int text : Option_Texts) CB_Update_Options->addItem(QT(text));
    CB_Update_Options->setCurrentIndex(option < 0 ? 0 : option);
    CB_Update_Option_Read_Back->setText(QT(1218));
    const std::pair<Picture_Button*, int> captions_of[] = {
        {Btn_Save, 2146},  {Btn_Import, 2207},      {Btn_Export, 2208},
        {Btn_Check, 2149}, {Btn_Compile, 2150},     {Btn_Update, 2151},
        {Btn_Stop, 2152},  {Btn_Run_On_Desk, 2209}, {Btn_Close, 2153}};
    for (const auto& [button, text] : captions_of) button->setText(QT(text));
    // The smallest size at which every button reads whole, in this language.
    setMinimumSize(std::max(P_Button->layout()->minimumSize().width(), 480), 420);
    Btn_Update->setToolTip(QT(2154));
    Btn_Run_On_Desk->setToolTip(QT(2155));
    ASG_Fleet->Set_Lang();
    F_Twin->Set_Lang();
}

void TFFleet::FormShow() {
    Set_Lang();
    P_Title->L_SW_Code->setText(Q(context.state.SW_Code));
    // While a job runs, a new showing refreshes only the texts; the sheet, options, log and status
    // list stay as the job left them.
    if (busy) return; // the work in hand keeps what it shows
    const Shared_State& state = context.state;
    CB_Update_Options->setCurrentIndex(
        state.Update_Option_Index >= 0 && state.Update_Option_Index < 3 ? state.Update_Option_Index : 0);
    CB_Update_Option_Read_Back->setChecked(state.Update_Read_Back);
    M_Log->clear();
    PB_Overall->setValue(0);
    // Without a fleet file the sheet holds only the header line with the device and address column
    // names.
    Fleet_Sheet sheet = {{Fleet_Device_Column, Fleet_Address_Column}};
    Fleet devices; // the list below the sheet, ready for a selection
    // Starts true. It becomes false only when a file with problems cannot be shown whole, or when
    // Show_Sheet has to cut the sheet.
    file_whole = true;
    if (Has_Fleet_File(state.Active_Project_Dir)) {
        const std::string path = Join_Path(state.Active_Project_Dir, Fleet_File_Name);
        const Fleet_Read read = Read_Fleet_File(path, state);
        for (const Fleet_Problem& problem : read.problems) Log(Q(Fleet_Problem_Text(problem, state)));
        if (read.problems.empty()) {
            sheet = Fleet_Table_Sheet(read.table);
            devices.table = read.table;
        } else {
            // A table with problems is shown as the file holds it, ragged rows and all, so that a
            // save from the window drops nothing; one that cannot be shown whole is not replaced
            // without asking.
            std::error_code error;
            // A file whose size cannot be read, or that is larger than Csv_Max_File_MB megabytes,
            // is not read at all. The sheet is then empty and marked not whole.
            const auto size = std::filesystem::file_size(path, error);
            const std::optional<std::string> bytes =
                !error && size <= std::uintmax_t{Csv_Max_File_MB} * 1024 * 1024 ? Read_File(path)
                                                                                : std::nullopt;
            Fleet_File_Sheet shown =
                bytes ? Fleet_Csv_Sheet(*bytes, Sheet_Lines) : Fleet_File_Sheet{{}, false};
            sheet = std::move(shown.sheet);
            file_whole = shown.whole;
        }
    }
    if (!Show_Sheet(sheet)) file_whole = false;
    SG_Status->setRowCount(0);
    // With problems, devices keeps an empty table, so the status list shows no rows.
    devices.folder = state.Active_Project_Dir;
    Show_Devices(devices);
    Show_Records(devices);
    // Placed only on the first showing; later showings keep wherever the user moved the window.
    if (!placed) Place_Beside_Main_Window();
}

// Example with a screen spanning x 0..1919 and a 1000-pixel-wide fleet window. With the main
// window at 0..693, x=694 fits. With the main window at 1000..1693, x=1694 overflows, so left=0 is
// used. With the main window at 500..1193, both sides fail and x=max(0, 1920-1000)=920. QRect
// right() is inclusive, hence the +1.
void TFFleet::Place_Beside_Main_Window() {
    placed = true;
    const QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen* shown_on = screen();
    if (!main || !shown_on) return;
    // Beside the main window where the screen has room, else as far from it as the screen allows.
    const QRect area = shown_on->availableGeometry();
    const QRect beside = main->frameGeometry();
    const QSize size = frameGeometry().size();
    int x = beside.right() + 1;
    if (x + size.width() > area.right() + 1) {
        const int left = beside.left() - size.width();
        x = left >= area.left() ? left : std::max(area.left(), area.right() + 1 - size.width());
    }
    // The main window's top is clamped onto the screen. The inner max keeps the range valid when
    // this window is taller than the available area.
    const int y =
        std::clamp(beside.top(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height()));
    move(x, y);
}

// Rows with no deployment record are left as they are. A record counts as success only when its
// state is Ended and it has either no exit or an ok exit.
void TFFleet::Show_Records(const Fleet& fleet) {
    // The Updated column tells the last update of each device from this configuration, so the
    // list says the same when the window is opened again.
    for (std::size_t row = 0; row < fleet.table.rows.size(); ++row) {
        const std::optional<Deployment_Record> last =
            Last_Deployment(fleet.folder, Fleet_Device_Address(fleet, row));
        if (!last) continue;
        const bool ok = last->state == Deployment_State::Ended && (!last->exit || last->exit->ok());
        auto* item = new QTableWidgetItem(Q(Fill_Text(T(ok ? 2170 : 2169), {last->time})));
        item->setToolTip(Q(Deployment_Outcome_Text(*last)));
        SG_Status->setItem(static_cast<int>(row), Col_Updated, item);
    }
}

// Copies only the data cells, dropping the letter row and the row-number column. The result has
// Row_Count-1 lines of Col_Count-1 cells each, empty cells included.
Fleet_Sheet TFFleet::Sheet() const {
    const Rule_Table& table = ASG_Fleet->Table();
    Fleet_Sheet sheet(static_cast<std::size_t>(table.Row_Count() - 1));
    for (int row = 1; row < table.Row_Count(); ++row) {
        auto& line = sheet[static_cast<std::size_t>(row - 1)];
        for (int col = 1; col < table.Col_Count(); ++col) line.push_back(table.Text(row, col));
    }
    return sheet;
}

// The table gets four spare columns beyond the widest line, clamped to 12..256. A 3-column file
// gives 12 columns and a 250-column file gives 254. A 300-column file is cut to 256 and reported
// as not whole, as is anything past Sheet_Lines lines.
bool TFFleet::Show_Sheet(const Fleet_Sheet& sheet) {
    std::size_t width = 0;
    for (const auto& line : sheet) width = std::max(width, line.size());
    const bool whole = width <= Sheet_Max_Columns && sheet.size() <= static_cast<std::size_t>(Sheet_Lines);
    width = std::min<std::size_t>(width, Sheet_Max_Columns);
    Rule_Table table =
        Sheet_Table(std::clamp(static_cast<int>(width) + 4, Sheet_Min_Columns, Sheet_Max_Columns));
    for (std::size_t row = 0; row < sheet.size() && row < static_cast<std::size_t>(Sheet_Lines); ++row)
        for (std::size_t col = 0; col < sheet[row].size() && col < width; ++col)
            table.Set_Text(static_cast<int>(row) + 1, static_cast<int>(col) + 1, sheet[row][col]);
    ASG_Fleet->Set_Table(std::move(table));
    // Done after each newly shown table, as after a successful save.
    ASG_Fleet->Reset_History();
    return whole;
}

void TFFleet::resizeEvent(QResizeEvent* event) {
    Base_Dialog::resizeEvent(event);
    // The body fills the height between the title band and the button band.
    P_Body->setGeometry(0, Title_Band_Height, width(), height() - Title_Band_Height - Button_Band_Height);
    P_Button->setGeometry(0, height() - Button_Band_Height, width(), Button_Band_Height);
}

QString TFFleet::Now() {
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

void TFFleet::Log(const QString& line) {
    M_Log->appendPlainText(line);
}

// Rows outside the list are ignored. Each call replaces the cell's item.
void TFFleet::Set_Status(std::size_t row, Status_Col col, const QString& text) {
    if (static_cast<int>(row) >= SG_Status->rowCount()) return;
    auto* item = new QTableWidgetItem(text);
    SG_Status->setItem(static_cast<int>(row), col, item);
}

void TFFleet::Set_Progress(std::size_t row, int percent) {
    if (static_cast<int>(row) >= SG_Status->rowCount()) return;
    // Only cells holding a bar made by Show_Devices are changed.
    if (auto* bar = qobject_cast<QProgressBar*>(SG_Status->cellWidget(static_cast<int>(row), Col_Progress)))
        bar->setValue(percent);
}

// The sheet is read and then loaded against the configuration folder. Problems from both steps are
// logged together, followed by text 2129. On failure fleet is not touched; on success the status
// list is rebuilt for the loaded devices.
bool TFFleet::Load_Sheet(Fleet& fleet) {
    const Shared_State& state = context.state;
    const Fleet_Read read = Read_Fleet_Sheet(Sheet(), state);
    Fleet_Load load = Load_Fleet(state.Active_Project_Dir, read.table, state);
    std::vector<Fleet_Problem> problems = read.problems;
    problems.insert(problems.end(), load.problems.begin(), load.problems.end());
    if (!problems.empty()) {
        for (const Fleet_Problem& problem : problems) Log(Q(Fleet_Problem_Text(problem, state)));
        Log(QT(2129));
        return false;
    }
    fleet = std::move(load.fleet);
    Show_Devices(fleet);
    return true;
}

void TFFleet::Show_Devices(const Fleet& fleet) {
    const int count = static_cast<int>(fleet.table.rows.size());
    SG_Status->setRowCount(count);
    for (int row = 0; row < count; ++row) {
        Set_Status(static_cast<std::size_t>(row), Col_Device,
                   Q(Fleet_Device_Name(fleet, static_cast<std::size_t>(row))));
        Set_Status(static_cast<std::size_t>(row), Col_Address,
                   Q(Fleet_Device_Address(fleet, static_cast<std::size_t>(row))));
        // Result cells are created only when missing, so the results of an earlier job survive a
        // new load of the same rows.
        for (const Status_Col col : {Col_Checked, Col_Compiled, Col_Answered, Col_Updated})
            if (!SG_Status->item(row, col)) Set_Status(static_cast<std::size_t>(row), col, QString());
        // Each row gets its progress bar once; later calls reuse it.
        if (!SG_Status->cellWidget(row, Col_Progress)) {
            auto* bar = new QProgressBar(SG_Status);
            bar->setRange(0, 100);
            bar->setValue(0);
            SG_Status->setCellWidget(row, Col_Progress, bar);
        }
    }
}

void TFFleet::Set_Busy(bool on) {
    busy = on;
    // Leaving busy also ends the update mark of the job that just finished.
    if (!on) updating = false;
    // Export and Close are not in this list, so they stay usable during a job.
    for (QWidget* control :
         std::initializer_list<QWidget*>{Btn_Save, Btn_Import, Btn_Check, Btn_Compile, Btn_Update,
                                         Btn_Run_On_Desk, CB_Update_Options, CB_Update_Option_Read_Back})
        control->setEnabled(!on);
    ASG_Fleet->setEnabled(!on);
    Btn_Stop->setEnabled(on);
}

// Queues fn to run later on this window's thread through its event loop. This is how the worker
// thread's events and end reach the widgets.
void TFFleet::Post(std::function<void()> fn) {
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

void TFFleet::Run(std::function<void()> work, std::function<void()> done) {
    if (worker.joinable()) worker.join(); // the last work has ended: its done ran
    // The focus comes back where it was, never to Close, which it moves to while the buttons rest.
    focus_before = QApplication::focusWidget();
    Set_Busy(true);
    PB_Overall->setValue(0);
    // Exceptions from the work are caught in the thread and turned into a failure text. The thread
    // then ends normally and reports through Post.
    worker = std::thread([this, work = std::move(work), done = std::move(done)] {
        std::string failure;
        try {
            work();
        } catch (const std::exception& error) {
            failure = error.what();
        } catch (...) {
            failure = "unknown failure";
        }
        Post([this, done, failure] {
            // The thread has already posted this and is returning; joining here lets the next Run
            // start a new thread.
            if (worker.joinable()) worker.join();
            Set_Busy(false);
            // On failure, text 2206 is logged with the message and done is not called.
            if (!failure.empty())
                Log(Q(Fill_Text(T(2206), {failure})));
            else
                done();
            if (focus_before && focus_before->isEnabled() && focus_before != Btn_Close)
                focus_before->setFocus(Qt::OtherFocusReason);
        });
    });
}

void TFFleet::Start_Job(std::vector<std::size_t> rows, std::function<Fleet_Job_Result(Fleet_Job&)> work,
                        bool update, int start_text) {
    // The job works on its own copies: the sheet and the shared state may change meanwhile.
    Fleet fleet;
    if (!Load_Sheet(fleet)) return;
    // An empty row list means every device in the fleet.
    if (rows.empty()) rows = All_Fleet_Rows(fleet);
    for (const std::size_t row : rows) Set_Progress(row, 0);
    Log(Q(Fill_Text(T(start_text), {std::to_string(rows.size())})));
    job = std::make_shared<Fleet_Job>(context.state, std::move(fleet), std::move(rows),
                                      [this](const Fleet_Event& event) {
                                          // The queued copy keeps only the values Show_Event reads
                                          // (device_ok, answered, compiled), and its check,
                                          // compile and update pointers are cleared, so nothing
                                          // pointed to by the worker's event crosses to the GUI
                                          // thread.
                                          Shown_Event shown{event, {}, false, false};
                                          shown.event.check = nullptr;
                                          shown.event.compile = nullptr;
                                          shown.event.update = nullptr;
                                          if (event.check) shown.device_ok = event.check->device_ok;
                                          if (event.update) {
                                              shown.answered = event.update->answered();
                                              shown.compiled = event.update->compiled;
                                          }
                                          Post([this, shown] { Show_Event(shown); });
                                      });
    updating = update;
    auto result = std::make_shared<Fleet_Job_Result>();
    // held keeps the job alive for the thread even if job is replaced later. result is shared so
    // done reads what work wrote.
    Run([held = job, work = std::move(work), result] { *result = work(*held); },
        [this, result, update] { Show_End(*result, update); });
}

void TFFleet::Show_Event(const Shown_Event& shown) {
    const Fleet_Event& event = shown.event;
    const std::string time = Now().toStdString();
    switch (event.step) {
    case Fleet_Step::Checked:
        // Indexed by device row: one check caption for every device in the list.
        for (std::size_t row = 0; row < shown.device_ok.size(); ++row)
            Set_Status(row, Col_Checked, Q(Fill_Text(T(shown.device_ok[row] ? 2168 : 2169), {time})));
        break;
    case Fleet_Step::Compiled:
        Log(Q(event.text));
        Set_Status(event.row, Col_Compiled, Q(Fill_Text(T(event.ok ? 2170 : 2169), {time})));
        Set_Progress(event.row, event.percent);
        break;
    case Fleet_Step::Updater_Started:
        Set_Status(event.row, Col_Answered, Q(Fill_Text(T(2170), {time})));
        Log(Q(event.device + ' ' + event.address + ": " + event.text));
        Set_Progress(event.row, event.percent);
        break;
    case Fleet_Step::Waiting:
        Set_Progress(event.row, event.percent);
        break;
    case Fleet_Step::Updated:
        // A device that compiled but whose updater never answered gets text 2175 in the Answered
        // column.
        if (shown.compiled && !shown.answered)
            Set_Status(event.row, Col_Answered, Q(Fill_Text(T(2175), {time})));
        Set_Status(event.row, Col_Updated, Q(Fill_Text(T(event.ok ? 2170 : 2169), {time})));
        Set_Progress(event.row, event.percent);
        Log(Q(event.device + ' ' + event.address + ": " + event.text));
        break;
    }
    PB_Overall->setValue(event.overall);
}

void TFFleet::Show_End(const Fleet_Job_Result& result, bool update) {
    for (const std::string& line : result.lines) Log(Q(line));
    if (update) {
        // A device asked for and not updated (its check failed, a stop came first) says so.
        const std::string time = Now().toStdString();
        // Rows of the job with no Device_Update entry get text 2175 in the Updated column.
        std::vector<bool> told(static_cast<std::size_t>(SG_Status->rowCount()), false);
        for (const Device_Update& device : result.updates)
            if (device.row < told.size()) told[device.row] = true;
        for (const std::size_t row : job ? job->Rows() : std::vector<std::size_t>{})
            if (row < told.size() && !told[row]) Set_Status(row, Col_Updated, Q(Fill_Text(T(2175), {time})));
    }
    // 100 % only once every device asked for was done.
    PB_Overall->setValue(result.devices == 0 ? 100 : static_cast<int>(100 * result.handled / result.devices));
}

void TFFleet::Btn_SaveClick() {
    if (busy) return;
    if (Refuse_Read_Only_Save(context)) return;
    const Fleet_Read read = Read_Fleet_Sheet(Sheet(), context.state);
    // A table whose shape cannot be read is saved all the same: nothing the user typed is lost,
    // and every problem is named.
    for (const Fleet_Problem& problem : read.problems) Log(Q(Fleet_Problem_Text(problem, context.state)));
    const std::string path = Join_Path(context.state.Active_Project_Dir, Fleet_File_Name);
    // A sheet that does not show the whole file would overwrite it with less, so the user is asked
    // first (text 2178).
    if (!file_whole && !context.messages.Question(T(2178))) return;
    const Save_Result saved = Write_File_Atomic(path, Fleet_Sheet_Csv(Sheet()));
    if (!saved.ok) {
        context.messages.Error(Fill_Text(T(2163), {path}) + saved.error);
        return;
    }
    // The file now matches the sheet exactly.
    file_whole = true;
    ASG_Fleet->Reset_History();
    Log(Q(Fill_Text(T(2164), {path})));
}

void TFFleet::Btn_ImportClick() {
    if (busy) return;
    File_Chooser* files = context.files;
    // A File_Chooser in the context is used when present; otherwise the Qt file dialog is. An
    // empty path means the choice was cancelled.
    const std::string path =
        files ? files->Open_File_Name(T(2147), context.state.Active_Project_Dir, "CSV (*.csv)")
              : QFileDialog::getOpenFileName(this, QT(2147), Q(context.state.Active_Project_Dir),
                                             QStringLiteral("CSV (*.csv)"))
                    .toStdString();
    if (path.empty()) return;
    const Fleet_Read read = Read_Fleet_File(path, context.state);
    // A file with any problem is refused as a whole, every problem is named in one error, and the
    // sheet stays as it was.
    if (!read.problems.empty()) {
        std::string text;
        for (const Fleet_Problem& problem : read.problems)
            text += Fleet_Problem_Text(problem, context.state) + "\n";
        context.messages.Error(path + ":\n" + text);
        return;
    }
    Show_Sheet(Fleet_Table_Sheet(read.table));
    // The old status rows no longer match the imported devices.
    SG_Status->setRowCount(0);
}

void TFFleet::Btn_ExportClick() {
    File_Chooser* files = context.files;
    const std::string suggested = Join_Path(context.state.Active_Project_Dir, Fleet_File_Name);
    const std::string path =
        files ? files->Save_File_Name(T(2148), suggested, "CSV (*.csv)")
              : QFileDialog::getSaveFileName(this, QT(2148), Q(suggested), QStringLiteral("CSV (*.csv)"))
                    .toStdString();
    if (path.empty()) return;
    // Writes the sheet as it stands, unsaved edits included. Neither file_whole nor the sheet's
    // change state is affected.
    const Save_Result saved = Write_File_Atomic(path, Fleet_Sheet_Csv(Sheet()));
    if (!saved.ok) context.messages.Error(Fill_Text(T(2163), {path}) + saved.error);
}

void TFFleet::Btn_CheckClick() {
    if (busy) return;
    // An empty row list means every device.
    Start_Job(
        {}, [](Fleet_Job& fleet_job) { return fleet_job.Check(); }, false, 2165);
}

void TFFleet::Btn_CompileClick() {
    if (busy) return;
    Start_Job(
        {}, [](Fleet_Job& fleet_job) { return fleet_job.Compile(); }, false, 2166);
}

void TFFleet::Btn_UpdateClick() {
    if (busy) return;
    // Updating needs the echo, program and clock ports; without them only an error is shown.
    if (!context.echo || !context.programs || !context.clock) {
        context.messages.Error(T(1237)); // a configurator built without its update ports
        return;
    }
    std::vector<std::size_t> rows;
    for (const QModelIndex& index : SG_Status->selectionModel()->selectedRows())
        rows.push_back(static_cast<std::size_t>(index.row()));
    // The selection lists rows in the order they were picked, so they are sorted.
    std::sort(rows.begin(), rows.end());
    if (rows.empty()) {
        context.messages.Warning(T(2172));
        return;
    }
    // A record is only written for a device of the saved table: the sheet is saved first.
    if (ASG_Fleet->Changed()) {
        Btn_SaveClick();
        // The save was refused, declined or failed, so no update starts.
        if (ASG_Fleet->Changed()) return; // not saved
    }
    // The choice is kept for the next update, as the update dialog keeps it.
    context.state.Update_Option_Index = CB_Update_Options->currentIndex();
    context.state.Update_Read_Back = CB_Update_Option_Read_Back->isChecked();
    // Copied into the job's lambda, which runs on the worker thread. The ports refer to the
    // context's echo, clock and program objects.
    const Fleet_Update_Options options{CB_Update_Options->currentIndex(),
                                       CB_Update_Option_Read_Back->isChecked()};
    const Fleet_Update_Ports ports{*context.echo, *context.clock, *context.programs,
                                   Program_Wait{context.updater_wait_ms, 10}};
    Start_Job(
        std::move(rows), [options, ports](Fleet_Job& fleet_job) { return fleet_job.Update(options, ports); },
        true, 2167);
}

void TFFleet::Btn_Run_On_DeskClick() {
    if (busy) return;
    // The twins run the fleet table of the file: the sheet is saved first.
    Btn_SaveClick();
    if (ASG_Fleet->Changed()) return; // not saved
    F_Twin->show();
    F_Twin->raise();
    F_Twin->activateWindow();
}

void TFFleet::Btn_StopClick() {
    if (!busy) return;
    if (job) job->Request_Stop();
    // Disabled so that a job is asked to stop only once; Set_Busy turns busy off when the job
    // actually ends.
    Btn_Stop->setEnabled(false);
    Log(QT(2173));
}

bool TFFleet::Ask_To_Close() {
    if (busy) {
        // Declining keeps the window and the running job. Agreeing only requests the stop: the job
        // ends on the worker thread later.
        if (!context.messages.Question(T(2174))) return false;
        Btn_StopClick();
    }
    // Changes not saved: Yes discards them; No, the default answer and Esc's, keeps the window
    // open with them, as the tables of the editors do. A key pressed in haste loses nothing.
    return !ASG_Fleet->Changed() || context.messages.Question(T(2179));
}

// Close and Esc both end up here, so both pass through the same questions as the main window's
// close.
void TFFleet::reject() {
    if (Ask_To_Close()) Base_Dialog::reject();
}

} // namespace cfr::gui
