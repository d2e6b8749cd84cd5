/*
 * Shows a configuration's history entries and deployment records in two lists on the left, and on
 * the right the changes of whatever was picked last: an entry, a record or a folder chosen for
 * comparison. FormShow reads the history, its verification and the records from the active
 * configuration folder, then fills both lists. Each pick builds a Change_Report and hands it to
 * Show_Report, which keeps it in `report`, so Set_Lang can draw it again and Save_Pdf writes
 * exactly what is shown. Problems from verification and from the report show in red above the
 * changes list.
 */
#include "gui/history/TFHistory.h"

#include "core/app/file_util.h"
#include "core/diff/diff_report.h"
#include "core/fleet/deployment_compare.h"
#include "core/history/history_texts.h"
#include "gui/history/changes_view.h"
#include "gui/history/history_hooks.h"
#include "gui/widgets/file_chooser.h"
#include "gui/widgets/style.h"

#include <QHeaderView>
#include <QSplitter>
#include <QVBoxLayout>

#include <filesystem>

namespace cfr::gui {
namespace {

constexpr int Client_Width = 1000;
constexpr int Client_Height = 640;
constexpr int Min_Width = 600;
constexpr int Min_Height = 400;
constexpr int Margin = 12;
constexpr int Left_Width = 400;

// A pane of the splitter: its widgets one below the other.
QWidget* Pane(QSplitter* splitter, const QString& name, std::initializer_list<QWidget*> widgets) {
    auto* pane = new QWidget(splitter);
    pane->setObjectName(name);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // A label keeps its own height (stretch 0); every other widget gets stretch 1, so the lists
    // share the pane's spare height.
    for (QWidget* widget : widgets) column->addWidget(widget, widget->inherits("QLabel") ? 0 : 1);
    splitter->addWidget(pane);
    return pane;
}

// A flat, read-only list that selects whole rows; `widths` sets both the column count and each
// column's starting width, and the last column stretches to the list's edge.
QTreeWidget* List(QWidget* parent, const QString& name, std::initializer_list<int> widths) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAlternatingRowColors(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setColumnCount(static_cast<int>(widths.size()));
    int column = 0;
    for (int width : widths) list->setColumnWidth(column++, width);
    list->header()->setStretchLastSection(true);
    return list;
}

QLabel* Caption(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFont(Pixel_Font(11, true));
    return label;
}

// Only the last part of the path: "a/b/rec1" gives "rec1", and a path that ends in a separator
// gives an empty name.
std::string Folder_Name(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

} // namespace

TFHistory::TFHistory(Gui_Context& context_, QWidget* parent)
    : Base_Dialog(context_, parent, QStringLiteral("TFHistory"), Client_Width, Client_Height, false) {
    // Smaller than it opens, and its panes take the room the user gives them.
    setMinimumSize(Min_Width, Min_Height);
    L_Entries = Caption(this, QStringLiteral("L_Entries"));
    TV_Entries = List(this, QStringLiteral("TV_Entries"), {140, 90});
    L_Deployments = Caption(this, QStringLiteral("L_Deployments"));
    TV_Deployments = List(this, QStringLiteral("TV_Deployments"), {140, 90, 110});
    L_Changes = Caption(this, QStringLiteral("L_Changes"));
    // The two sides with their times and users: a long caption wraps rather than holding the pane wide.
    L_Changes->setWordWrap(true);
    L_Problems = new QLabel(this);
    L_Problems->setObjectName(QStringLiteral("L_Problems"));
    L_Problems->setStyleSheet(QStringLiteral("color: #C00000"));
    L_Problems->setWordWrap(true);
    TV_Changes = new Changes_View(this, context.state, QStringLiteral("TV_Changes"));
    SP_Main = new QSplitter(Qt::Horizontal, this);
    SP_Main->setObjectName(QStringLiteral("SP_Main"));
    // No pane can be dragged down to nothing, so each list always keeps some room.
    SP_Main->setChildrenCollapsible(false);
    SP_Left = new QSplitter(Qt::Vertical, SP_Main);
    SP_Left->setObjectName(QStringLiteral("SP_Left"));
    SP_Left->setChildrenCollapsible(false);
    SP_Main->addWidget(SP_Left);
    Pane(SP_Left, QStringLiteral("P_Entries"), {L_Entries, TV_Entries});
    Pane(SP_Left, QStringLiteral("P_Deployments"), {L_Deployments, TV_Deployments});
    Pane(SP_Main, QStringLiteral("P_Changes"), {L_Changes, L_Problems, TV_Changes});
    // The entries pane starts with 3 parts of the left height and the deployments pane with 2; Qt
    // scales these to the real height.
    SP_Left->setSizes({3, 2});
    // The left side starts at 400 of the 1000 pixels and the changes pane at 600; when the window
    // grows, only the changes pane (index 1) takes the extra width.
    SP_Main->setSizes({Left_Width, Client_Width - Left_Width});
    SP_Main->setStretchFactor(1, 1);
    L_Entries->setBuddy(TV_Entries);
    L_Deployments->setBuddy(TV_Deployments);
    L_Changes->setBuddy(TV_Changes);
    // Both lists call their handler on any change of the current item; Fill_Entries and
    // Fill_Deployments block these signals while they rebuild.
    connect(TV_Entries, &QTreeWidget::currentItemChanged, this, [this] { Entry_Selected(); });
    connect(TV_Deployments, &QTreeWidget::currentItemChanged, this, [this] { Deployment_Selected(); });

    P_Button = new Button_Band(this);
    Btn_Close = new Picture_Button(P_Button, QStringLiteral("Btn_Close"));
    Btn_Close->setGeometry(16, 6, 110, 28);
    Btn_Compare = new Picture_Button(P_Button, QStringLiteral("Btn_Compare"));
    Btn_Compare->setGeometry(132, 6, 170, 28);
    Btn_Save_PDF = new Picture_Button(P_Button, QStringLiteral("Btn_Save_PDF"));
    Btn_Save_PDF->setGeometry(308, 6, 170, 28);
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_Compare, &QPushButton::clicked, this, &TFHistory::Btn_CompareClick);
    connect(Btn_Save_PDF, &QPushButton::clicked, this, &TFHistory::Btn_Save_PDFClick);

    QWidget* order[] = {TV_Entries, TV_Deployments, TV_Changes, Btn_Close, Btn_Compare, Btn_Save_PDF};
    // Chains each widget to the next in `order`: the two lists, the changes, then the buttons from
    // left to right.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
    Lay_Out();
    Set_Lang();
}

void TFHistory::Lay_Out() {
    const int top = Title_Band_Height + 8;
    // An empty problems label takes no room; Show_Report ends with Lay_Out, so this follows every
    // new report.
    L_Problems->setVisible(!L_Problems->text().isEmpty());
    SP_Main->setGeometry(Margin, top, width() - 2 * Margin, height() - top - Button_Band_Height - 8);
    P_Button->setGeometry(0, height() - Button_Band_Height, width(), Button_Band_Height);
}

void TFHistory::resizeEvent(QResizeEvent* event) {
    Base_Dialog::resizeEvent(event);
    Lay_Out();
}

void TFHistory::Set_Lang() {
    setWindowTitle(QT(2004));
    P_Title->L_SW_Desc->setText(QT(2003));
    P_Title->L_SW_Desc->adjustSize();
    L_Entries->setText(QT(2005));
    L_Deployments->setText(QT(2007));
    TV_Entries->setHeaderLabels({QT(2011), QT(2012), QT(2013)});
    TV_Deployments->setHeaderLabels({QT(2011), QT(2012), QT(2028), QT(2037)});
    TV_Changes->Set_Lang();
    Btn_Close->setText(QT(2010));
    Btn_Compare->setText(QT(2008));
    Btn_Compare->setToolTip(QT(2040));
    Btn_Save_PDF->setText(QT(2009));
    Btn_Save_PDF->setToolTip(QT(2041));
    // While the window is shown, the lists are rebuilt so their titles use the new language; the
    // rebuild drops the current item without a signal, and Show_Report(report) below keeps the
    // changes pane as it was.
    if (isVisible()) {
        Fill_Entries();
        Fill_Deployments();
    }
    Show_Report(report);
}

void TFHistory::FormShow() {
    Set_Lang();
    P_Title->L_SW_Code->setText(Q(context.state.SW_Code));
    // What was changed by hand since the last entry shows as the newest entry.
    Note_Outside_Change(context, "History window");
    const std::string& dir = context.state.Active_Project_Dir;
    history = Read_History(dir);
    const History_Verify verify = Verify_History(dir);
    // Verification problems come first, after text 2044, then the history's own problems, one per
    // line; Show_Report puts this text ahead of every report's problems.
    history_problem.clear();
    if (history.exists && !verify.ok) history_problem = T(2044) + History_Verify_Text(verify, context.state);
    for (const std::string& problem : history.problems)
        history_problem += (history_problem.empty() ? "" : "\n") + problem;
    deployments = Read_Deployments(dir);
    // Drops the previous report before the lists are filled, so a reopened window never shows the
    // report of its last opening.
    report = {};
    Fill_Entries();
    Fill_Deployments();
    // Making the newest entry current fires currentItemChanged, so Entry_Selected fills `report`;
    // with no entries the empty report from above is shown.
    if (TV_Entries->topLevelItemCount() > 0) TV_Entries->setCurrentItem(TV_Entries->topLevelItem(0));
    Show_Report(report);
    TV_Entries->setFocus();
}

void TFHistory::Fill_Entries() {
    const QSignalBlocker quiet(TV_Entries);
    TV_Entries->clear();
    // Newest first: the last change is what a reviewer looks for.
    for (auto it = history.entries.rbegin(); it != history.entries.rend(); ++it) {
        auto* item = new QTreeWidgetItem(TV_Entries);
        item->setText(0, Q(it->time));
        item->setText(1, Q(it->user));
        // The entry's title followed by its change count, e.g. " (4)" for four changes.
        item->setText(2, Q(History_Entry_Title(it->kind, it->source, context.state) + " (" +
                           std::to_string(it->changes.size()) + ")"));
        item->setToolTip(1, Q(it->user + "@" + it->host));
        // Keeps the entry's index in history.entries, counted from the front: with 5 entries, the
        // first item (rbegin) gets 5 - 1 = 4.
        item->setData(0, Qt::UserRole, static_cast<int>(std::distance(it, history.entries.rend()) - 1));
    }
}

void TFHistory::Fill_Deployments() {
    const QSignalBlocker quiet(TV_Deployments);
    TV_Deployments->clear();
    // Counts i from size-1 down to 0, newest record first like the entries; `i-- > 0` tests before
    // it decrements, so an empty list runs no pass.
    for (std::size_t i = deployments.size(); i-- > 0;) {
        const Deployment_Record& record = deployments[i];
        auto* item = new QTreeWidgetItem(TV_Deployments);
        item->setText(0, Q(record.time));
        item->setText(1, Q(record.user));
        item->setText(2, Q(record.address));
        static constexpr int Option_Texts[3] = {1215, 1216, 1217};
        const int option = record.option_index;
        // option_index 0, 1 or 2 picks one of the three update option texts; any other value, -1
        // included, shows as its number.
        item->setText(3, option >= 0 && option < 3 ? QT(Option_Texts[option]) : QString::number(option));
        std::string problems;
        for (const std::string& problem : record.problems)
            problems += (problems.empty() ? "" : "\n") + problem;
        // The tooltip lists the record's problems, one per line, or shows its folder when there
        // are none; a record with problems is also drawn in dark red.
        item->setToolTip(0, Q(problems.empty() ? record.folder : problems));
        if (!record.problems.empty())
            for (int column = 0; column < 4; ++column) item->setForeground(column, QColor(0xB0, 0, 0));
        // The record's index in `deployments`, read back by Deployment_Selected.
        item->setData(0, Qt::UserRole, static_cast<int>(i));
    }
}

void TFHistory::Entry_Selected() {
    const QTreeWidgetItem* item = TV_Entries->currentItem();
    if (!item) return;
    const auto at = static_cast<std::size_t>(item->data(0, Qt::UserRole).toInt());
    // An index out of range leaves the shown report as it was.
    if (at >= history.entries.size()) return;
    const History_Entry& entry = history.entries[at];
    Change_Report shown;
    shown.configuration = context.state.Active_Project_Name;
    // The oldest entry has nothing before it, so `before` stays empty and Show_Report's caption
    // gives only the title and the count.
    if (at > 0) {
        const History_Entry& before = history.entries[at - 1];
        shown.before = {History_File_Name + std::string(" #") + std::to_string(before.seq), before.time,
                        before.user};
    }
    // The side is named after the history file and the entry's number, e.g. " #7" for seq 7.
    shown.after = {History_File_Name + std::string(" #") + std::to_string(entry.seq), entry.time, entry.user};
    shown.changes = entry.changes;
    Show_Report(std::move(shown));
}

void TFHistory::Deployment_Selected() {
    const QTreeWidgetItem* item = TV_Deployments->currentItem();
    if (!item) return;
    const auto at = static_cast<std::size_t>(item->data(0, Qt::UserRole).toInt());
    if (at >= deployments.size()) return;
    const Deployment_Record& record = deployments[at];
    // What changed since this went to the gateway: for a device of the fleet, in that device's own
    // configuration (the template's placeholders filled from its row of Fleet.csv).
    const std::string& dir = context.state.Active_Project_Dir;
    const Deployment_Comparison compared = Compare_Deployment(dir, record, context.state);
    Change_Report shown;
    shown.configuration = context.state.Active_Project_Name;
    shown.before = {Folder_Name(record.folder), record.time, record.user};
    // The `after` side is the active configuration, or, for a record of a fleet device, that
    // device's name followed by "(Fleet.csv)".
    shown.after = Configuration_Side(dir, compared.device.empty() ? dir : compared.device + " (Fleet.csv)");
    shown.changes = compared.diff.changes;
    // The record's own problems come first, then those of the comparison.
    shown.problems = record.problems;
    shown.problems.insert(shown.problems.end(), compared.diff.problems.begin(), compared.diff.problems.end());
    Show_Report(std::move(shown));
}

void TFHistory::Show_Report(Change_Report shown) {
    report = std::move(shown);
    // For 3 changes the caption is text 2006 then " (3)"; the two sides are added only when
    // `before` has a name.
    std::string caption = T(2006) + " (" + std::to_string(report.changes.size()) + ")";
    if (!report.before.name.empty())
        caption += ": " + Side_Text(report.before) + "  ->  " + Side_Text(report.after);
    L_Changes->setText(Q(caption));
    L_Changes->setToolTip(Q(caption));
    // The history's problems head the list, then the report's, joined by newlines.
    std::string problems = history_problem;
    for (const std::string& problem : report.problems) problems += (problems.empty() ? "" : "\n") + problem;
    L_Problems->setText(Q(problems));
    L_Problems->setToolTip(Q(problems));
    TV_Changes->Show_Changes(report.changes);
    Lay_Out();
}

void TFHistory::Compare_With(const std::string& path) {
    std::string error;
    const Config_Diff diff = Diff_Paths(path, context.state.Active_Project_Dir, error);
    // When the diff gives an error, it is shown and the current report stays.
    if (!error.empty()) {
        context.messages.Error(error);
        return;
    }
    Change_Report shown;
    shown.configuration = context.state.Active_Project_Name;
    // A configuration folder is named by its last history entry, a record by its own time and user.
    shown.before = Configuration_Side(path, path);
    shown.after = Configuration_Side(context.state.Active_Project_Dir, context.state.Active_Project_Dir);
    // For a deployment folder, the `before` side keeps the path but takes its time and user from
    // the folder's record.
    if (Is_Deployment_Folder(path)) {
        const Deployment_Record record = Read_Deployment_Record(path);
        shown.before = {path, record.time, record.user};
    }
    shown.changes = diff.changes;
    shown.problems = diff.problems;
    Show_Report(std::move(shown));
    TV_Changes->setFocus();
}

bool TFHistory::Save_Pdf(const std::string& path) {
    // An empty error string means the PDF was written; otherwise the error is shown after text
    // 2039.
    const std::string error = Write_Change_Report_Pdf(path, report, context.state);
    if (error.empty()) return true;
    context.messages.Error(T(2039) + error);
    return false;
}

void TFHistory::Btn_CompareClick() {
    const std::string folder = Chooser_Or_Qt(context.files).Folder_Name(T(2008), context.state.Projects_Dir);
    // An empty folder name from the chooser skips the comparison.
    if (!folder.empty()) Compare_With(folder);
}

void TFHistory::Btn_Save_PDFClick() {
    // Suggests changes.pdf in the active configuration folder; the PDF holds the report shown now.
    const std::string file =
        Chooser_Or_Qt(context.files)
            .Save_File_Name(T(2009), Join_Path(context.state.Active_Project_Dir, "changes.pdf"),
                            "PDF (*.pdf)");
    if (!file.empty()) Save_Pdf(file);
}

} // namespace cfr::gui
