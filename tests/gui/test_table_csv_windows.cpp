// Export... and Import... in the OPC UA variable list and the MQTT topic window, driven offscreen
// with the file dialogs answered by the test.

#include "core/app/file_util.h"
#include "core/app/projects.h"
#include "core/tables/opc_ua_list.h"
#include "core/tables/table_csv.h"
#include "gui/tables/TFMQTT_Set_Topic.h"
#include "gui/tables/TFOPC_UA_Server_Access.h"
#include "gui/tables/import_problems_dialog.h"
#include "gui/widgets/file_chooser.h"
#include "gui_test_support.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <deque>
#include <fstream>

using cfr::gui::Rule_Grid;
using cfr::test::Test_Configurator;
using cfr::test::When_Modal;
namespace Col = cfr::OPC_UA_Col;

namespace {

// Answers the file dialogs from a queue (empty: the user cancels) and keeps what was asked.
class Fake_File_Chooser : public cfr::gui::File_Chooser {
public:
    // Each request is recorded in `asked` and answered with the next queued path.
    std::string Save_File_Name(const std::string& title, const std::string& suggested,
                               const std::string& filter) override {
        asked.push_back({"save", title, suggested, filter});
        return Next();
    }
    std::string Open_File_Name(const std::string& title, const std::string& folder,
                               const std::string& filter) override {
        asked.push_back({"open", title, folder, filter});
        return Next();
    }

    // `where` holds the suggested file name for a save and the folder for an open.
    struct Asked {
        std::string kind, title, where, filter;
    };
    std::vector<Asked> asked;
    std::deque<std::string> answers;

private:
    // An empty queue answers with an empty string, which the windows treat as the user cancelling.
    std::string Next() {
        if (answers.empty()) return {};
        std::string answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// Binary mode keeps the line ends of `text` as given, so the CRLF case reaches the importer
// unchanged.
void Write_Text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A missing file reads as "(none)", so it never equals an expected export, including an empty one.
std::string Read_Text(const std::string& path) {
    return cfr::Read_File(path).value_or("(none)");
}

QString Text(const Rule_Grid* grid, int row, int col) {
    return QString::fromStdString(grid->Table().Text(row, col));
}

// Comma-separated with a header; the second row's name holds a quoted comma and the third's a
// quoted line break. Three data rows give the "3 rows" in the replace question.
const std::string List_Csv = "Enable,Type,Position,Name\n"
                             "Y,Int16,0,Speed\n"
                             "N,Float,2,\"Temp, °C\"\n"
                             "Y,String,6,\"two\nlines\"\n";

// Semicolon-separated with CRLF line ends; the doubled quotes in the Template field import as
// {"v": $VALUE$}.
const std::string Sub_Csv = "Topic;Retained;QoS;DataType;Dimension;Position;Template;Mnemonic\r\n"
                            "cmd/start;N;1;Int;2;0;\"{\"\"v\"\": $VALUE$}\";Start\r\n";

} // namespace

class Test_Table_Csv_Windows : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Test_Configurator> app;
    Fake_File_Chooser files;
    cfr::gui::TFOPC_UA_Server_Access* list = nullptr;
    cfr::gui::TFMQTT_Set_Topic* topics = nullptr;

    std::string In_Project(const std::string& name) const {
        return cfr::Join_Path(app->state.Active_Project_Dir, name);
    }
    // Made non-modal so that the problems box is the only modal window When_Modal can catch.
    void Open(QDialog* window) {
        window->setWindowModality(Qt::NonModal); // the problems box is then the only modal window
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    // Processing events after the click lets the window finish what the click started before the
    // test checks the result.
    void Click(QPushButton* button) {
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // Imports `csv` through the button.
    void Import(QPushButton* button, const std::string& csv) {
        // Each import writes in.csv in the project folder and queues its path as the chooser's
        // answer.
        const std::string path = In_Project("in.csv");
        Write_Text(path, csv);
        files.answers.push_back(path);
        Click(button);
    }
    // The same for a file with problems: the intro and the lines of the problems box.
    QStringList Import_Problems(QPushButton* button, const std::string& csv) {
        // The shared pointer lets the callback fill a list that Import_Problems still reads after
        // Import returns; the first entry is the intro and each further entry is one line of the
        // problems text.
        auto shown = std::make_shared<QStringList>();
        When_Modal([shown](QWidget* modal) {
            auto* box = qobject_cast<cfr::gui::Import_Problems_Dialog*>(modal);
            QVERIFY(box);
            shown->push_back(box->L_Problems->text());
            *shown += box->PT_Problems->toPlainText().split('\n');
            box->accept();
        });
        Import(button, csv);
        return *shown;
    }

private slots:
    void init() {
        // Runs before each test. context.files points at the member chooser, which is then reset
        // in place, so the pointer stays valid; Create_New_Project returning 0 is required before
        // the windows are fetched.
        app = std::make_unique<Test_Configurator>();
        app->context.files = &files;
        files = Fake_File_Chooser();
        QCOMPARE(cfr::Create_New_Project(app->state, "Plant"), 0);
        list = app->context.dialogs.FOPC_UA_Server_Access;
        topics = app->context.dialogs.FMQTT_Set_Topic;
    }
    void cleanup() {
        // The windows are hidden before the configurator that owns them is destroyed.
        list->hide();
        topics->hide();
        app.reset();
    }

    void Buttons_Sit_After_The_Row_Buttons() {
        const std::pair<QDialog*, QSize> windows[] = {{list, QSize(1200, 337)}, {topics, QSize(1100, 337)}};
        const QString hints[2][2] = {{"Export the List of OPC UA Variables to a CSV file",
                                      "Import the List of OPC UA Variables from a CSV file"},
                                     {"Export the Topics of the shown table to a CSV file",
                                      "Import the Topics of the shown table from a CSV file"}};
        for (int w = 0; w < 2; ++w) {
            QDialog* window = windows[w].first;
            Open(window);
            QCOMPARE(window->size(), windows[w].second);
            const char* names[] = {"Btn_Export", "Btn_Import"};
            const QString captions[] = {"Export...", "Import..."};
            for (int i = 0; i < 2; ++i) {
                auto* button = window->findChild<QPushButton*>(names[i]);
                QVERIFY(button);
                QCOMPARE(button->text(), captions[i]);
                QCOMPARE(button->toolTip(), hints[w][i]);
                // The buttons are 110 wide with steps of 118, placed after six row buttons: Export
                // at x = 16 + 118 × 6 = 724 and Import at 842.
                QCOMPARE(button->geometry(), QRect(16 + 118 * (6 + i), 6, 110, 28));
            }
            window->hide();
        }
    }

    void OPC_UA_Export_Writes_What_OK_Saves() {
        cfr::Rule_Table table = cfr::OPC_UA_Table();
        table.Set_Text(1, Col::Type, "Double");
        cfr::VarSetLength(table, "Double", 1);
        table.Set_Text(1, Col::Position, "16");
        table.Set_Text(1, Col::Name, "Pressure; bar");
        QVERIFY(cfr::Save_OPC_UA_Server(table, app->state.OPC_UA_Server_File, app->state, app->messages));
        Open(list);

        // With no queued answer the save dialog is cancelled: one request with the suggested
        // project file name and the CSV filter, and no file written.
        Click(list->Btn_Export); // cancelled: nothing happens
        QCOMPARE(files.asked.size(), size_t(1));
        QCOMPARE(files.asked[0].kind, std::string("save"));
        QCOMPARE(files.asked[0].title, std::string("Export the List of OPC UA Variables to a CSV file"));
        QCOMPARE(files.asked[0].where, In_Project("OPC_UA_Server.csv"));
        QCOMPARE(files.asked[0].filter, std::string("CSV files (*.csv)"));
        QVERIFY(!cfr::File_Exists(In_Project("OPC_UA_Server.csv")));

        files.answers.push_back(In_Project("OPC_UA_Server.csv"));
        Click(list->Btn_Export);
        // The export equals the CSV of the table that was saved before the window opened.
        QCOMPARE(Read_Text(In_Project("OPC_UA_Server.csv")),
                 cfr::Export_Table_Csv(table, cfr::Csv_Table::OPC_UA));

        files.answers.push_back(In_Project("no/such/folder/list.csv"));
        Click(list->Btn_Export);
        // A path in a missing folder gives one error whose text starts with the path and ": "
        // before the reason.
        QCOMPARE(app->messages.shown.size(), size_t(1));
        QCOMPARE(app->messages.shown.back().kind, std::string("error"));
        QVERIFY(app->messages.shown.back().text.starts_with(
            "Error!!! The file cannot be saved: " + In_Project("no/such/folder/list.csv") + ": "));
    }

    void OPC_UA_Import_Lists_Problems_Or_Replaces_The_Rows() {
        Open(list);
        list->ASG->Table().Set_Text(1, Col::Type, "Byte");
        list->ASG->Table().Set_Text(1, Col::Position, "1");

        const QStringList problems = Import_Problems(list->Btn_Import, "Type,Position,Length\n"
                                                                       "Byte,0,\n"
                                                                       "Int32,5000,\n"
                                                                       "Int32,3,2\n"
                                                                       "Bytes,4,\n");
        QCOMPARE(
            problems,
            QStringList({"The file cannot be imported, nothing was changed: " +
                             QString::fromStdString(In_Project("in.csv")),
                         "Line 3: Error row 2!! Position Must be Between 0 and 2000",
                         "Line 4: Length must be 4 for this Type",
                         "Line 5: Type must be one of: Boolean, Signed Byte, Byte, Int16, UInt16, Int32, "
                         "UInt32, Int64, UInt64, Float, Double, String, ByteString"}));
        // A file with problems asks no question and leaves the grid's edited row as it was.
        QVERIFY(app->messages.shown.empty()); // no question
        QCOMPARE(Text(list->ASG, 1, Col::Position), QStringLiteral("1"));

        // Answering No to the replace question keeps the grid rows.
        app->messages.answers = {false};
        Import(list->Btn_Import, List_Csv);
        QCOMPARE(app->messages.shown.back().text,
                 std::string("Replace the rows of the list with the 3 rows of the file?"));
        QCOMPARE(Text(list->ASG, 1, Col::Type), QStringLiteral("Byte"));

        app->messages.answers = {true};
        Import(list->Btn_Import, List_Csv);
        // After Yes the rows are replaced in the grid only; the server file is written when OK is
        // pressed.
        QVERIFY(list->isVisible()); // the user reviews the rows, then OK saves them
        QVERIFY(!cfr::File_Exists(app->state.OPC_UA_Server_File));
        QCOMPARE(Text(list->ASG, 1, Col::Type), QStringLiteral("Int16"));
        // The imported Int16 row gets length 2, made read-only, and the "N" in Enable leaves row 2
        // unchecked.
        QCOMPARE(Text(list->ASG, 1, Col::Length), QStringLiteral("2"));
        QVERIFY(list->ASG->Table().Read_Only(1, Col::Length));
        QVERIFY(!list->ASG->Table().Checked(2, Col::Enable));
        QCOMPARE(Text(list->ASG, 2, Col::Name), QStringLiteral("Temp, °C"));
        QCOMPARE(Text(list->ASG, 3, Col::Name), QStringLiteral("two\nlines"));
        // Table row 1, column Col::Type is model row 0, column Col::Type - 1.
        QCOMPARE(list->ASG->model()->index(0, Col::Type - 1).data().toString(), QStringLiteral("Int16"));

        Click(list->Btn_OK);
        QVERIFY(!list->isVisible());
        // OK hides the list and saves the imported rows, the Float row included.
        QCOMPARE(Read_Text(app->state.OPC_UA_Server_File), cfr::OPC_UA_Server_Document(list->ASG->Table()));
        QVERIFY(Read_Text(app->state.OPC_UA_Server_File).find("Type=\"Float\"") != std::string::npos);
    }

    void MQTT_Buttons_Act_On_The_Shown_Page() {
        // Export and Import act on the table of the current page: importing on the subscribe page
        // leaves the publish topic "keep/me" untouched.
        Open(topics);
        topics->ACG_Pub->Table().Set_Text(1, cfr::MQTT_Topic_Col, "keep/me");
        topics->PageControl1->setCurrentWidget(topics->TS_MQTT_Subscribe);

        app->messages.answers = {true};
        Import(topics->Btn_Import, Sub_Csv);
        QCOMPARE(app->messages.shown.back().text,
                 std::string("Replace the Topics of the shown table with the 1 row of the file?"));
        QCOMPARE(Text(topics->ACG_Sub, 1, cfr::MQTT_Topic_Col), QStringLiteral("cmd/start"));
        // Column 11 of the subscribe table holds the Template field.
        QCOMPARE(Text(topics->ACG_Sub, 1, 11), QStringLiteral("{\"v\": $VALUE$}"));
        QCOMPARE(Text(topics->ACG_Pub, 1, cfr::MQTT_Topic_Col), QStringLiteral("keep/me"));
        QVERIFY(topics->isVisible());

        files.answers.push_back(In_Project("sub.csv"));
        Click(topics->Btn_Export);
        // The suggested export name follows the page: MQTT_Subscribe.csv for the subscribe table.
        QCOMPARE(files.asked.back().where, In_Project("MQTT_Subscribe.csv"));
        QCOMPARE(Read_Text(In_Project("sub.csv")),
                 cfr::Export_Table_Csv(topics->ACG_Sub->Table(), cfr::Csv_Table::Subscribe));

        // On the publish page the publish table's rules are checked: every problem is listed.
        topics->PageControl1->setCurrentWidget(topics->TS_MQTT_Publish);
        const QStringList problems = Import_Problems(
            topics->Btn_Import, "Topic,Retained,QoS,DataType,Dimension,Position,OnTimer,Time,Mnemonic\n"
                                "a,X,0,Int,2,0,N,,m\n"
                                "b,N,0,Int,2,0,Y,,m\n"
                                "c,N,0,Int,2,0,N,,m\n"
                                "d,N,0,Int,2,1500,N,,m\n");
        // The first entry, the intro, is skipped. The line with c has no problem, and the publish
        // row stays as it was.
        QCOMPARE(problems.mid(1),
                 QStringList({"Line 2: Retained must be Y, N or empty",
                              "Line 3: Error row 2!! [MQTT Publish] Time(ms) must be between 1 "
                              "and 1000000000",
                              "Line 5: Error row 4!! [MQTT Publish] Position must be beetween 0 "
                              "and 1499"}));
        QCOMPARE(Text(topics->ACG_Pub, 1, cfr::MQTT_Topic_Col), QStringLiteral("keep/me"));
        QCOMPARE(files.asked.back().title,
                 std::string("Import the Topics of the shown table from a CSV file"));
    }
};

QTEST_MAIN(Test_Table_Csv_Windows)
#include "test_table_csv_windows.moc"
