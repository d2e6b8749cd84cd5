// Nothing cut off: every window and dialog, in English and in each language that comes with the
// program, checked for captions that do not fit their widget with the widget's font. The windows
// are a table: a window added later (a find bar, a context menu) is one more row.

#include "core/app/projects.h"
#include "core/app/settings.h"
#include "core/connect/broker_test.h"
#include "core/history/history.h"
#include "core/lang/text_table.h"
#include "core/map/data_map_read.h"
#include "core/options/version_check.h"
#include "core/params/par_gen_file.h"
#include "core/update/deployments.h"
#include "gui/fleet/TFFleet.h"
#include "gui/history/TFChanges.h"
#include "gui/history/TFHistory.h"
#include "gui/map/TFData_Map.h"
#include "gui/options/TFAbout.h"
#include "gui/options/TFSoftOptions.h"
#include "gui/params/TFParGen.h"
#include "gui/params/connection_test.h"
#include "gui/tables/TFMQTT_Set_Topic.h"
#include "gui/tables/TFOPC_UA_Server_Access.h"
#include "gui/tables/TFTopicTemplate.h"
#include "gui/tables/import_problems_dialog.h"
#include "gui/update/TFBoot.h"
#include "gui/update/TFTwin.h"
#include "gui/update/TFUpdate_Progress.h"
#include "gui/widgets/category_panel_group.h"
#include "gui/widgets/grid_find_bar.h"
#include "gui_test_support.h"

#include "gui/app/TFNew_Project.h"
#include "gui/app/TFOpenConf.h"

#include <QAbstractItemModel>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QTextDocumentFragment>
#include <ctime>
#include <functional>
#include <memory>

namespace cfr::test {
namespace {

// Returns the characters a label actually draws. Plain text is returned as it is. Text that Qt
// guesses to be markup is first reduced to its plain characters, so tags add no width:
// "<b>Port</b>" is measured as "Port".
QString Plain(const QLabel* label) {
    return label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text())
               ? label->text()
               : QTextDocumentFragment::fromHtml(label->text()).toPlainText();
}

// Measures each line split on '\n' on its own and keeps the widest, because a label draws each
// line on its own row. For "ab\nlonger" the result is the advance of "longer"; an empty text gives
// 0.
int Width_Of(const QFont& font, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, QFontMetrics(font).horizontalAdvance(line));
    return widest;
}

// What a window shows that does not fit: one line per widget, naming it, its text and the pixels.
class Fit_Check {
public:
    // Filled across every window one check object walks. The test passes only if it is still empty
    // after the last row.
    QStringList problems;

    // Sets the row name, then dispatches each descendant by its type. findChildren is recursive,
    // so widgets inside panels, pages and group boxes are reached too. Widgets of any type not
    // named in the chain, such as line edits, are passed over.
    void Window(const QString& window_name, QWidget* window) {
        name = window_name;
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            // A widget hidden relative to the window cannot show a cut caption. This covers
            // widgets behind an unchecked option or on another tab page. A width of 0 or less
            // gives nothing to measure.
            if (!widget->isVisibleTo(window) || widget->width() <= 0) continue;
            // The group box title gets 16 px added to its text width. A category header is
            // measured in its own caption font against its caption rectangle, not against the
            // whole widget.
            if (auto* label = qobject_cast<QLabel*>(widget))
                Label(label);
            else if (auto* box = qobject_cast<QCheckBox*>(widget))
                Indicator(box);
            else if (auto* radio = qobject_cast<QRadioButton*>(widget))
                Indicator(radio);
            else if (auto* button = qobject_cast<QPushButton*>(widget))
                Button(button);
            else if (auto* group = qobject_cast<QGroupBox*>(widget))
                Need(group, group->title(), Width_Of(group->font(), group->title()) + 16, group->width());
            else if (auto* header = qobject_cast<gui::Category_Header*>(widget))
                Need(header, header->Caption(),
                     Width_Of(gui::Category_Header::Caption_Font(), header->Caption()),
                     header->Caption_Rect().width());
            else if (auto* tabs = qobject_cast<QTabBar*>(widget))
                Tabs(tabs);
            else if (auto* columns = qobject_cast<QHeaderView*>(widget))
                Columns(columns);
        }
    }

private:
    // Row name prefixed to every report; Window sets it before walking, so reports name the row
    // that produced them.
    QString name;

    // Blank or whitespace-only texts never count, and an exact fit passes. Example: needed 120,
    // available 118 adds "row: objName \"text\" needs 120 px, has 118".
    void Need(const QWidget* widget, const QString& text, int needed, int available) {
        if (text.trimmed().isEmpty() || needed <= available) return;
        problems << QStringLiteral("%1: %2 \"%3\" needs %4 px, has %5")
                        .arg(name, widget->objectName(), text)
                        .arg(needed)
                        .arg(available);
    }

    // A caption is also cut where the widget's parent ends; `right` is where the caption ends, in
    // the widget.
    void Inside_Parent(const QWidget* widget, const QString& text, int right) {
        // Converts the caption's end to parent coordinates as x() + right. A label at x 300 whose
        // text ends 90 px in, inside a parent 380 wide, needs 390 and is reported. Top-level
        // widgets have no parent and are skipped.
        const QWidget* parent = widget->parentWidget();
        if (!parent || text.trimmed().isEmpty()) return;
        Need(widget, text, widget->x() + right, parent->width());
    }

    // A label showing a pixmap draws no text, so it has nothing to cut.
    void Label(const QLabel* label) {
        if (!label->pixmap().isNull()) return;
        const QString text = Plain(label);
        // contentsRect already excludes the frame and contents margins. margin() is subtracted
        // from both sides below.
        const QRect room = label->contentsRect();
        const int text_width = Width_Of(label->font(), text);
        // A wrapping label cannot be cut sideways, only at the bottom. heightForWidth gives the
        // height the text needs at the current width; more than the label's height means lower
        // lines are lost. Only the full label width is then checked against the parent.
        if (label->wordWrap()) {
            if (!text.trimmed().isEmpty() && label->heightForWidth(label->width()) > label->height())
                problems << QStringLiteral("%1: %2 \"%3\" wraps to %4 px, has %5")
                                .arg(name, label->objectName(), text)
                                .arg(label->heightForWidth(label->width()))
                                .arg(label->height());
            Inside_Parent(label, text, label->width());
            return;
        }
        // A single-line label must hold its widest line within the inner width less margin() on
        // each side.
        Need(label, text, text_width, room.width() - 2 * label->margin());
        // For left or leading alignment the text ends margin plus text width from the content's
        // left edge. For any other alignment the label's full width stands in as the right end.
        const bool left = (label->alignment() & Qt::AlignHorizontal_Mask) == Qt::AlignLeft ||
                          (label->alignment() & Qt::AlignHorizontal_Mask) == Qt::AlignLeading;
        Inside_Parent(label, text, left ? room.left() + label->margin() + text_width : label->width());
    }

    // sizeHint covers the indicator, the gap before the text and the text itself. Comparing it
    // with the width catches captions the style would clip.
    void Indicator(const QAbstractButton* box) {
        Need(box, box->text(), box->sizeHint().width(), box->width());
        Inside_Parent(box, box->text(), box->width());
    }

    // Picture buttons are measured by hand, because their sizeHint does not show what they draw.
    // Every other push button is compared through its sizeHint.
    void Button(const QPushButton* button) {
        if (qobject_cast<const gui::Picture_Button*>(button)) {
            // The picture buttons draw their caption inside a 1 px border and 8 px of padding; the
            // mnemonic's "&" is not drawn.
            const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
            QString shown = button->text();
            // Each "&" is replaced by the character after it, so "&Save" measures as "Save" and
            // "&&" as a single "&". If "Save" is 30 px wide with no icon, the button needs 48.
            shown.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
            Need(button, button->text(), Width_Of(button->font(), shown) + icon + 18, button->width());
        } else {
            // The style's sizeHint includes margins, text and icon, so a button narrower than its
            // hint clips its caption.
            Need(button, button->text(), button->sizeHint().width(), button->width());
        }
        // The whole button width is taken as the caption's end for the parent check.
        Inside_Parent(button, button->text(), button->width());
    }

    // Each tab must hold its text plus 8 px. Then the last tab's end, right() + 1 in bar
    // coordinates, must not pass the parent's width, or the last caption runs off the window.
    void Tabs(const QTabBar* tabs) {
        for (int i = 0; i < tabs->count(); ++i)
            Need(tabs, tabs->tabText(i), Width_Of(tabs->font(), tabs->tabText(i)) + 8,
                 tabs->tabRect(i).width());
        if (tabs->count() > 0 && tabs->parentWidget())
            Need(tabs, tabs->tabText(tabs->count() - 1), tabs->tabRect(tabs->count() - 1).right() + 1,
                 tabs->parentWidget()->width());
    }

    void Columns(const QHeaderView* header) {
        const QAbstractItemModel* model = header->model();
        // Only column headers are checked. Vertical headers and views without a model have no
        // captions to test here.
        if (!model || header->orientation() != Qt::Horizontal) return;
        for (int section = 0; section < header->count(); ++section) {
            // Hidden or collapsed columns draw no caption.
            if (header->isSectionHidden(section) || header->sectionSize(section) == 0) continue;
            const QString text = model->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
            // Each column caption needs its text width plus 8 px within the section's size.
            Need(header, text, Width_Of(header->font(), text) + 8, header->sectionSize(section));
        }
    }
};

// Answers every request with the same fixed version text, whatever the arguments, so no update
// check reaches a server. The version notice therefore has a version to show.
class Newer_Version : public Http_Client {
public:
    std::string Get(const std::string&, const std::string&) override { return "VER. 9.999"; }
};

// Returns the same refused attempt, with a fixed connack code and address, without connecting. The
// connection result dialog therefore always has a failed broker step to show.
class Answering_Broker : public Broker_Client {
public:
    Broker_Attempt Connect(const Broker_Request&, const std::atomic<bool>&) override {
        Broker_Attempt attempt;
        attempt.outcome = Broker_Outcome::Broker_Refused;
        attempt.connack = 5;
        attempt.addresses = "192.0.2.40";
        return attempt;
    }
};

// A configuration with the rows that options show and hide turned on, and a mapping with findings.
void Prepare_Project(Test_Configurator& c) {
    // Creates the project named "Fit" in the configurator's program folder, then calls Set_Lang on
    // the main window.
    Create_New_Project(c.state, "Fit");
    c.main_window->Set_Lang();
    // Starts from the default values so every other parameter keeps a valid setting. Only the
    // listed flags become "1".
    Par_Values values = Par_Defaults();
    for (const auto& [element, text] : {std::pair{"MQTT_WillFlag", "1"},
                                        {"MQTT_PublishTopicConnection", "1"},
                                        {"TLS_Enable", "1"},
                                        {"TLS_En_Server_Auth", "1"},
                                        {"TLS_En_Client_Auth", "1"},
                                        {"WiFi_EN_DHCP", "1"},
                                        {"WiFi_Secure_Type", "1"}})
        values[static_cast<std::size_t>(Find_Par(element))] = text;
    // Saved before any window of the table opens, so the windows read the changed values.
    Save_ParGen_File(c.state.ParGen_File, values);
    // The variable list file is written directly into the project folder, with three enabled rows.
    // The variable list and the data map then have rows to show.
    c.Write_File(
        "PROJECTS/Fit/OPC_UA_Server.xml",
        "<OPC_UA_Server><OPC_UA_Server_Variables>"
        "<row Enable=\"Y\" Type=\"Int16\" Position=\"0\" Length=\"2\" Name=\"Speed\" ReadWrite=\"Read "
        "Only\"/>"
        "<row Enable=\"Y\" Type=\"Float\" Position=\"1\" Length=\"4\" Name=\"Temp\" "
        "ReadWrite=\"Read/Write\"/>"
        "<row Enable=\"Y\" Type=\"String\" Position=\"1990\" Length=\"20\" Name=\"Code\" ReadWrite=\"Read "
        "Only\"/></OPC_UA_Server_Variables></OPC_UA_Server>");
    // One publish row and one subscribe row, so both MQTT pages show a filled grid.
    c.Write_File(
        "PROJECTS/Fit/MQTT_Set_Topic.xml",
        "<MQTT_Set_Topic><MQTT_Publish><row Topic=\"a/b\" Retained=\"N\" QoS=\"1\" DataType=\"Int\" "
        "Dimension=\"4\" Position=\"0\" Mnemonic=\"\"/></MQTT_Publish><MQTT_Subscribe><row Topic=\"c/d\" "
        "Retained=\"\" QoS=\"0\" DataType=\"Float\" Dimension=\"4\" Position=\"1\" Mnemonic=\"\"/>"
        "</MQTT_Subscribe></MQTT_Set_Topic>");
}

// A table row: the name used in reports and failure messages, and the function that opens its
// window.
struct Window_Row {
    const char* name;
    // Shows the window in the state to check and returns it; `keep` holds windows made for the row.
    std::function<QWidget*(Test_Configurator&, std::unique_ptr<QWidget>& keep)> open;
};

// Built once on first call and reused for each language. Rows run in order on one configurator, so
// a row that changes files affects those after it. "Change history" edits the parameter file
// before "connection test, result" reads it.
const std::vector<Window_Row>& Windows() {
    using C = Test_Configurator;
    using Keep = std::unique_ptr<QWidget>;
    static const std::vector<Window_Row> rows = {
        {"main window",
         [](C& c, Keep&) -> QWidget* {
             // Installed before the timer fires, so the check it runs asks the fake.
             c.main_window->HTTP1 = std::make_unique<Newer_Version>();
             c.main_window->Timer_UpdateTimer(); // the update notice link
             // The main window is returned as it is and is never hidden after its check.
             return c.main_window.get();
         }},
        {"new configuration", [](C& c, Keep&) -> QWidget* { return c.context.dialogs.FNew_Project; }},
        {"open configuration", [](C& c, Keep&) -> QWidget* { return c.context.dialogs.FOpenConf; }},
        {"parameters, every panel open",
         [](C& c, Keep&) -> QWidget* {
             gui::TFParGen* window = c.context.dialogs.FParGen;
             window->show();
             // Every panel is expanded so each header and parameter row is visible to the check.
             for (gui::Category_Panel* panel : window->CPG->Panels()) panel->Set_Collapsed(false);
             // The window is made tall enough for the panel group's full content plus fixed
             // offsets, so no expanded panel is clipped at the bottom.
             window->resize(window->width(), 69 + 40 + window->CPG->Content_Height());
             return window;
         }},
        {"variable list", [](C& c, Keep&) -> QWidget* { return c.context.dialogs.FOPC_UA_Server_Access; }},
        {"MQTT, publish", [](C& c, Keep&) -> QWidget* { return c.context.dialogs.FMQTT_Set_Topic; }},
        {"MQTT, subscribe",
         [](C& c, Keep&) -> QWidget* {
             gui::TFMQTT_Set_Topic* window = c.context.dialogs.FMQTT_Set_Topic;
             window->show();
             // The subscribe page is made current; the check skips widgets on hidden pages.
             window->PageControl1->setCurrentWidget(window->TS_MQTT_Subscribe);
             return window;
         }},
        // The find bars with their replace fields. (The grids' context menus size themselves to
        // their captions: nothing in them can be cut off.)
        {"variable list, find and replace",
         [](C& c, Keep&) -> QWidget* {
             gui::TFOPC_UA_Server_Access* window = c.context.dialogs.FOPC_UA_Server_Access;
             window->show();
             // Open_Find(true) opens the find bar with its replace fields. The search text matches
             // no cell, so the bar is checked with a search that finds nothing.
             window->ASG->Open_Find(true);
             window->ASG->Find_Bar()->E_Find->setText(QStringLiteral("no such text"));
             return window;
         }},
        {"MQTT, find and replace",
         [](C& c, Keep&) -> QWidget* {
             gui::TFMQTT_Set_Topic* window = c.context.dialogs.FMQTT_Set_Topic;
             window->show();
             // Same as the variable list row, but on the publish grid, the page the MQTT window
             // opens on.
             window->ACG_Pub->Open_Find(true);
             window->ACG_Pub->Find_Bar()->E_Find->setText(QStringLiteral("no such text"));
             return window;
         }},
        {"topic template", [](C& c, Keep&) -> QWidget* { return c.context.dialogs.FTopicTemplate; }},
        {"update", [](C& c, Keep&) -> QWidget* { return c.context.dialogs.FBoot; }},
        {"desk twin", [](C& c, Keep&) -> QWidget* { return c.context.dialogs.FBoot->F_Twin; }},
        {"fleet", [](C& c, Keep&) -> QWidget* { return c.context.dialogs.FFleet; }},
        {"update running",
         [](C& c, Keep&) -> QWidget* {
             gui::TFUpdate_Progress* progress = c.context.dialogs.FBoot->F_Update_Progress;
             // Puts the progress window into its waiting state before measuring, so the waiting
             // texts are shown with a number in them.
             progress->Wait_Begins();
             progress->Waiting(37400);
             return progress;
         }},
        {"options, language",
         [](C& c, Keep&) -> QWidget* {
             gui::TFSoftOptions* options = c.context.dialogs.FSoftOptions;
             options->show();
             options->PC_Options->setCurrentWidget(options->TS_Language);
             return options;
         }},
        {"options, connection",
         [](C& c, Keep&) -> QWidget* {
             // The check asks this fake, never a server.
             c.main_window->HTTP1 = std::make_unique<Newer_Version>();
             // The fake is set first, because the check button below asks HTTP1.
             gui::TFSoftOptions* options = c.context.dialogs.FSoftOptions;
             options->show();
             options->PC_Options->setCurrentWidget(options->TS_Con_Options);
             options->CB_En_Con->setChecked(true);
             options->CB_Update->setChecked(true);
             // The two boxes are checked in code, then Update_CheckBox is called directly.
             options->Update_CheckBox();
             options->Btn_Check_Update->click(); // the link of a newer version
             return options;
         }},
        {"options, software settings",
         [](C& c, Keep&) -> QWidget* {
             gui::TFSoftOptions* options = c.context.dialogs.FSoftOptions;
             options->show();
             options->PC_Options->setCurrentWidget(options->TS_Soft_Settings);
             return options;
         }},
        {"about", [](C& c, Keep&) -> QWidget* { return c.context.dialogs.FAbout; }},
        {"change history",
         [](C& c, Keep&) -> QWidget* {
             // A history with a change outside the program and a deployment, so every list has rows.
             const std::string& dir = c.state.Active_Project_Dir;
             // Records a change made outside the program, then saves a changed client ID and
             // writes a deployment record. Every list of the history window then has at least one
             // row.
             Note_Outside_Changes(dir, "test");
             Par_Values values = Read_ParGen_File(c.state.ParGen_File).values;
             values[Par("MQTT_Client_ID")] += "-2";
             Save_ParGen_File(c.state.ParGen_File, values);
             Deployment_Input deployed;
             deployed.address = "127.0.0.1";
             Write_Deployment_Record(dir, deployed);
             return c.context.dialogs.FHistory;
         }},
        {"update, changes since the last update",
         [](C& c, Keep&) -> QWidget* {
             Change_Report report;
             // The report is filled by hand. The before side names a deployment record, and the
             // after side the project folder with empty stamp fields. A single port change gives
             // the window one row with an old and a new value.
             report.before = {"deployments/20261213T100000Z-127.0.0.1", "2026-12-13T10:00:00Z", "anna"};
             report.after = {c.state.Active_Project_Dir, "", ""};
             Change change;
             change.key = "MQTT_Server_Port";
             Label_Parameter(change);
             change.fields.push_back({"value", "1883", "8883"});
             report.changes.push_back(change);
             c.context.dialogs.FBoot->F_Changes->Show_Report(report);
             return c.context.dialogs.FBoot->F_Changes;
         }},
        {"data map",
         [](C& c, Keep&) -> QWidget* {
             // The map is read from the project folder written by Prepare_Project and shown for
             // the OPC UA side.
             c.context.dialogs.FData_Map->Set_Map(Project_Data_Map(c.state.Active_Project_Dir),
                                                  {Map_Side::OPC_UA});
             return c.context.dialogs.FData_Map;
         }},
        {"connection test, waiting",
         [](C& c, Keep& keep) -> QWidget* {
             // keep owns the dialog, so it is destroyed at the end of this row. Its texts come
             // from the active language's table by number, so they appear translated.
             keep = std::make_unique<gui::Connection_Wait_Dialog>(c.context.dialogs.FParGen,
                                                                  QString::fromStdString(c.state.Text(1020)),
                                                                  QString::fromStdString(c.state.Text(403)));
             return keep.get();
         }},
        {"connection test, result",
         [](C& c, Keep& keep) -> QWidget* {
             // Reads the saved parameters again, including any change made by earlier rows.
             Par_Values values = Read_ParGen_File(c.state.ParGen_File).values;
             auto dialog = std::make_unique<gui::Connection_Result_Dialog>(c.context.dialogs.FParGen,
                                                                           c.context, values);
             Answering_Broker broker;
             // Stays false, so the test is never cancelled.
             const std::atomic<bool> never{false};
             // Runs the connection test against the fake broker with the current time. The dialog
             // shows the refused result that the test produces.
             dialog->Show_Report(Test_Connection(values, {}, broker, never, std::time(nullptr), c.state));
             // Moved into keep only after Show_Report has been called, so the dialog is filled
             // before the row returns it.
             keep = std::move(dialog);
             return keep.get();
         }},
        {"import problems",
         [](C& c, Keep& keep) -> QWidget* {
             // Caption, file line and one problem all come from the language's text table, so
             // their widths change with the language.
             keep = std::make_unique<gui::Import_Problems_Dialog>(
                 c.context.dialogs.FOPC_UA_Server_Access, QString::fromStdString(c.state.Text(1434)),
                 QString::fromStdString(c.state.Text(1321) + "variables.csv"),
                 QStringList{QString::fromStdString(c.state.Text(1306))});
             return keep.get();
         }},
    };
    // Every row returns a widget; QVERIFY2 in the test stops at the first row that returns null.
    return rows;
}

class Text_Fit_Test : public QObject {
    Q_OBJECT
private slots:
    // A new user finds the four languages with their flags, switches to each and back to English,
    // which restores every built-in text.
    void The_Shipped_Languages_Are_Offered_And_Switch_Back_To_English() {
        // A default configurator that starts in English.
        Test_Configurator c;
        // Points the configurator at the language files that ship with the program, so the options
        // window offers them.
        c.state.Shipped_Language_Dir = CFR117_LANGUAGE_DIR;
        // A separate state filled with the built-in texts, compared with the table after the last
        // switch.
        Shared_State english;
        Fill_Default_Texts(english);
        gui::TFSoftOptions* options = c.context.dialogs.FSoftOptions;
        options->show();
        const QStringList expected = {QStringLiteral("Deutsch"), QStringLiteral("English"),
                                      QString::fromUtf8("Français"), QStringLiteral("Italiano")};
        // L_L is indexed from 0: the first four slots show the names in this order, each with a 48
        // × 48 flag.
        for (int slot = 0; slot < 4; ++slot) {
            QCOMPARE(options->L_L[slot]->text(), expected[slot]);
            QVERIFY(options->I_L[slot]->isVisibleTo(options));
            QCOMPARE(options->I_L[slot]->pixmap().size(), QSize(48, 48));
        }
        // A fifth slot exists but stays hidden, since only four languages ship.
        QVERIFY(!options->L_L[4]->isVisibleTo(options));
        // LangClick takes slot numbers from 1, so 1 is the first name, "Deutsch". English is
        // chosen after each other language to show the switch back works every time. The literal
        // is split after the escape because a hex escape takes every following hex digit, and "b"
        // is one.
        const std::pair<int, const char*> switches[] = {{1, "Start"},
                                                        {2, "Begin"},
                                                        {3, "D\xC3\xA9"
                                                            "but"},
                                                        {2, "Begin"},
                                                        {4, "Inizio"},
                                                        {2, "Begin"}};
        for (const auto& [slot, begin] : switches) {
            // Queues a "yes" for the message each switch asks before it is applied.
            c.messages.answers.push_back(true);
            options->LangClick(slot);
            QCOMPARE(c.main_window->L_Begin->text(), QString::fromUtf8(begin));
        }
        // After the last switch back to English, the whole text table equals the defaults, not
        // just the one label checked.
        QVERIFY(c.state.Text_Table == english.Text_Table);
        options->hide();
    }

    // One run of Every_Window_Fits per shipped language, English included.
    void Every_Window_Fits_data() {
        QTest::addColumn<QString>("language");
        for (const char* language : {"English", "Deutsch", "Italiano", "Français"})
            QTest::newRow(language) << QString::fromUtf8(language);
    }

    void Every_Window_Fits() {
        QFETCH(QString, language);
        // Started in the language, as after choosing it and OK: the parameters window sets its
        // panel headers at its creation only.
        const std::string name = language.toStdString();
        // A settings document naming only the language. It is written, with a copy of the shipped
        // .lng file, into the program folder the configurator starts from.
        Shared_State settings;
        settings.Language_Name = name;
        std::string lng;
        {
            // CFR117_LANGUAGE_DIR is a string literal joined with "/" at compile time.
            QFile shipped(QString::fromUtf8(CFR117_LANGUAGE_DIR "/") + language + QStringLiteral(".lng"));
            QVERIFY(shipped.open(QIODevice::ReadOnly));
            lng = shipped.readAll().toStdString();
        }
        Test_Configurator c(
            {{"Tessaro.xml", Settings_Document(settings)}, {"LANGUAGE/" + name + ".lng", lng}});
        // Fails early if the settings file was not read, before any window is measured.
        QCOMPARE(c.state.Language_Name, name);
        Prepare_Project(c);
        // The file was read: a text every translation changes is no longer English.
        QCOMPARE(c.state.Text(302) == "Language", language == QStringLiteral("English"));

        // One check for all rows, so a failure lists every cut caption of every window at once.
        Fit_Check check;
        for (const Window_Row& row : Windows()) {
            // Declared inside the loop, so a dialog made for the row is destroyed before the next
            // row opens.
            std::unique_ptr<QWidget> keep;
            QWidget* window = row.open(c, keep);
            QVERIFY2(window, row.name);
            window->show();
            // Lets layouts and resizes settle before anything is measured.
            QApplication::processEvents();
            check.Window(QString::fromUtf8(row.name), window);
            // The main window stays shown. Other windows are hidden, so the next row starts with
            // them closed.
            if (window != c.main_window.get()) window->hide();
            QApplication::processEvents();
        }
        // All reports are joined on separate lines into the failure message.
        QVERIFY2(check.problems.isEmpty(),
                 qPrintable(QStringLiteral("\n") + check.problems.join(QLatin1Char('\n'))));
    }
};

} // namespace
} // namespace cfr::test

QTEST_MAIN(cfr::test::Text_Fit_Test)
#include "test_text_fit.moc"
