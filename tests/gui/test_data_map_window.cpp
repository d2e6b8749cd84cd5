// The Data Map window, opened offscreen from the variable list and from the MQTT window: it shows
// the rows as they stand (unsaved edits too) beside the other side's saved file, writes nothing,
// and a double click on a finding selects its row in the window it was opened from.

#include "core/app/file_util.h"
#include "core/app/projects.h"
#include "core/lang/text_table.h"
#include "core/tables/opc_ua_list.h"
#include "gui/map/TFData_Map.h"
#include "gui/map/data_map_picture.h"
#include "gui/tables/TFMQTT_Set_Topic.h"
#include "gui/tables/TFOPC_UA_Server_Access.h"
#include "gui_test_support.h"

#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolTip>
#include <fstream>
#include <memory>

using cfr::test::Test_Configurator;
using cfr::test::When_Modal;
namespace Col = cfr::OPC_UA_Col;

namespace {

// A Float variable at 0 and a Read Only Int16 at 10 that nothing writes.
const char* const Variables =
    "<OPC_UA_Server><OPC_UA_Server_Variables>"
    "<row Enable=\"Y\" Type=\"Float\" Position=\"0\" Length=\"4\" Name=\"Temperature\" "
    "ReadWrite=\"Read/Write\" Mnemonic=\"\"/>"
    "<row Enable=\"Y\" Type=\"Int16\" Position=\"10\" Length=\"2\" Name=\"Alarms\" "
    "ReadWrite=\"Read Only\" Mnemonic=\"\"/>"
    "</OPC_UA_Server_Variables></OPC_UA_Server>";

// The temperature published as a Float, a set point written by a subscribe rule.
const char* const Topics =
    "<MQTT_Set_Topic><MQTT_Publish>"
    "<row Topic=\"plant/temperature\" Retained=\"N\" QoS=\"0\" DataType=\"Float\" Dimension=\"4\" "
    "Position=\"0\" "
    "Template=\"$VALUE$\" OnChange=\"Y\" OnTimer=\"N\" Time=\"\" Mnemonic=\"\"/>"
    "</MQTT_Publish><MQTT_Subscribe>"
    "<row Topic=\"plant/setpoint\" Retained=\"\" QoS=\"0\" DataType=\"Int\" Dimension=\"2\" Position=\"20\" "
    "Template=\"$VALUE$\" Mnemonic=\"\"/>"
    "</MQTT_Subscribe></MQTT_Set_Topic>";

// A file that is missing or cannot be read comes back as "(none)", so the before and after
// comparisons below still compare two strings instead of an empty optional.
std::string Read_Text(const std::string& path) {
    return cfr::Read_File(path).value_or("(none)");
}

// The row of the findings list whose items text holds `items`, or -1.
int Finding_Row(cfr::gui::TFData_Map* map, const QString& items) {
    // Column 2 holds the items text of a finding. The first row whose text contains `items` wins,
    // because the match is on a substring and not on the whole text.
    const QAbstractItemModel* model = map->LV_Findings->model();
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 2).data().toString().contains(items)) return row;
    return -1;
}

// The target is column 1 of the row. It is scrolled into view first, so its visual rectangle lies
// inside the viewport. The single click selects the row before the double click, as a user's pair
// of clicks would.
void Double_Click_Finding(cfr::gui::TFData_Map* map, int row) {
    QTreeView* list = map->LV_Findings;
    const QModelIndex index = list->model()->index(row, 1);
    list->scrollTo(index);
    const QPoint centre = list->visualRect(index).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
}

} // namespace

// Each test slot runs with a fresh Test_Configurator, which init builds and cleanup destroys. No
// window or file state carries from one test into the next.
class Test_Data_Map_Window : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Test_Configurator> app;

    // This is the Data Map dialog the context holds. It is read after the modal has ended, to show
    // the map was closed rather than left open.
    cfr::gui::TFData_Map* Map_Window() const { return app->context.dialogs.FData_Map; }

    void Type(cfr::gui::Rule_Grid* grid, int row, int col, const QString& text) {
        cfr::test::Type_In_Cell(grid, {row, col}, text);
    }

private slots:
    // The project "Plant" is created first, and Create_New_Project must return 0. The two fixture
    // tables are then written to the paths held in state. They are written in binary mode, so the
    // XML reaches disk byte for byte.
    void init() {
        app = std::make_unique<Test_Configurator>();
        QCOMPARE(cfr::Create_New_Project(app->state, "Plant"), 0);
        std::ofstream(app->state.OPC_UA_Server_File, std::ios::binary) << Variables;
        std::ofstream(app->state.MQTT_Set_Topic_File, std::ios::binary) << Topics;
    }
    // Destroying the configurator here tears down its windows before the next init builds a new
    // one.
    void cleanup() { app.reset(); }

    void From_The_Variable_List_With_An_Unsaved_Edit() {
        cfr::gui::TFOPC_UA_Server_Access* window = app->context.dialogs.FOPC_UA_Server_Access;
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->Btn_Map->text(), QStringLiteral("Data Map..."));
        // The x position is 16 + 118 * 8 = 960, the ninth slot of a row of buttons 118 pixels
        // apart.
        QCOMPARE(window->Btn_Map->geometry(), QRect(16 + 118 * 8, 6, 110, 28)); // after Import...
        QVERIFY(!window->Btn_Map->toolTip().isEmpty());

        // Alarms moved onto the temperature, not saved.
        Type(window->ASG, 2, Col::Position, QStringLiteral("2"));
        // These snapshots are taken after the grid edit but before the map opens. Equal files
        // afterwards prove the map wrote nothing.
        const std::string variables_before = Read_Text(app->state.OPC_UA_Server_File);
        const std::string topics_before = Read_Text(app->state.MQTT_Set_Topic_File);

        // The flag proves the modal handler actually ran. Without it, a map that never opened
        // would pass every check inside the lambda.
        bool seen = false;
        When_Modal([&](QWidget* modal) {
            auto* map = qobject_cast<cfr::gui::TFData_Map*>(modal);
            QVERIFY(map);
            seen = true;
            QCOMPARE(map->windowTitle(), QStringLiteral("Data Map"));
            // There are four items: two variables, one publish row and one subscribe row. Item 1
            // starts at the edited position 2, not the saved 10.
            QCOMPARE(map->Map().items.size(), 4u);
            QCOMPARE(map->Map().items[1].start, 2);
            // Bytes 2 and 3 are shared by the two variables: used twice, outlined in red.
            QVERIFY(map->Map().problem[2] && map->Map().problem[3]);
            QCOMPARE(map->Map().uses[2], cfr::Byte_Use::Several);
            // Byte 20 is covered only by the subscribe rule's position 20.
            QCOMPARE(map->Map().uses[20], cfr::Byte_Use::Subscribed);
            // The three counts add up to the three rows the findings list must hold.
            QCOMPARE(map->L_Summary->text(), QStringLiteral("Problems: 1   Notes: 1   Links: 1"));
            QCOMPARE(map->LV_Findings->model()->rowCount(), 3);
            QCOMPARE(map->LV_Findings->model()->index(0, 0).data().toString(), QStringLiteral("Problem"));

            // The mouse over a square names what uses the byte.
            cfr::gui::Data_Map_Picture* picture = map->P_Map;
            // Square_Rect and Byte_At must agree, so the centre of square 20 maps back to byte 20.
            const QPoint square = picture->Square_Rect(20).center();
            QCOMPARE(picture->Byte_At(square), 20);
            // The tooltip event is sent straight to the picture, so the tooltip text is set
            // without waiting on mouse hover timing.
            QHelpEvent help(QEvent::ToolTip, square, picture->mapToGlobal(square));
            QApplication::sendEvent(picture, &help);
            QCOMPARE(QToolTip::text(),
                     QStringLiteral("Byte 20\nSubscribe row 1 \"plant/setpoint\" (Int, written)"));

            // The note of Alarms, which nothing writes, comes after the problem.
            const QAbstractItemModel* findings = map->LV_Findings->model();
            // Row 0 is the problem, so the note about Alarms must be row 1.
            QCOMPARE(findings->index(1, 2).data().toString(), QStringLiteral("OPC UA row 2 \"Alarms\""));
            Double_Click_Finding(map, 1);
        });
        // A cell far from the Alarms row is made current first. The later check then shows that
        // the double click moved the selection, not a leftover position.
        window->ASG->Set_Current_Cell({5, Col::Enable});
        // The click blocks while the map is modal, and the When_Modal handler runs inside that
        // wait.
        window->Btn_Map->click();
        QVERIFY(seen);
        QVERIFY(!Map_Window()->isVisible());
        QVERIFY(window->isVisible());
        // Row 2 is Alarms, and Position is the column that finding points at.
        QCOMPARE(window->ASG->Current_Cell(), (cfr::Cell_Pos{2, Col::Position}));
        QCOMPARE(Read_Text(app->state.OPC_UA_Server_File), variables_before);
        QCOMPARE(Read_Text(app->state.MQTT_Set_Topic_File), topics_before);
        // The unsaved edit survives in the grid even though neither file changed.
        QCOMPARE(window->ASG->Table().Text(2, Col::Position), std::string("2"));
        window->hide();
    }

    void From_The_Mqtt_Window_With_An_Unsaved_Edit() {
        cfr::gui::TFMQTT_Set_Topic* window = app->context.dialogs.FMQTT_Set_Topic;
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->Btn_Map->text(), QStringLiteral("Data Map..."));
        QCOMPARE(window->Btn_Map->geometry(), QRect(16 + 118 * 8, 6, 110, 28));
        // The button must end inside the window, not past its right edge.
        QVERIFY(window->Btn_Map->geometry().right() < window->width());

        // The set point now writes the Read Only alarms, not saved.
        window->PageControl1->setCurrentWidget(window->TS_MQTT_Subscribe);
        // Subscribe row 1 now writes bytes 10 and 11, which are exactly the two bytes of Alarms.
        Type(window->ACG_Sub, 1, cfr::MQTT_Position_Col, QStringLiteral("10"));
        // Row 3 is made current, so a correct jump must land on row 1 instead.
        window->ACG_Sub->Set_Current_Cell({3, cfr::MQTT_Topic_Col});
        // Leaving the Publish page current means the double click must also switch pages to reach
        // the subscribe rule.
        window->PageControl1->setCurrentWidget(window->TS_MQTT_Publish);

        When_Modal([&](QWidget* modal) {
            auto* map = qobject_cast<cfr::gui::TFData_Map*>(modal);
            QVERIFY(map);
            // Byte 10 is shared by Alarms and the subscribe rule.
            QCOMPARE(map->Map().uses[10], cfr::Byte_Use::Several);
            // Alarms is written now: no finding but the two links.
            QCOMPARE(map->L_Summary->text(), QStringLiteral("Problems: 0   Notes: 0   Links: 2"));
            Double_Click_Finding(map, Finding_Row(map, QStringLiteral("plant/setpoint")));
        });
        window->Btn_Map->click();
        QVERIFY(!Map_Window()->isVisible());
        // The page switched to the subscribe tab, where the rule lives.
        QCOMPARE(window->PageControl1->currentWidget(), window->TS_MQTT_Subscribe);
        // The rule's row and its Position column are selected.
        QCOMPARE(window->ACG_Sub->Current_Cell(), (cfr::Cell_Pos{1, cfr::MQTT_Position_Col}));

        // A finding without a rule of this window closes the map and selects nothing.
        std::ofstream(app->state.OPC_UA_Server_File, std::ios::binary)
            << "<OPC_UA_Server><OPC_UA_Server_Variables>"
               "<row Enable=\"Y\" Type=\"Byte\" Position=\"1990\" Length=\"20\" Name=\"Long\" "
               "ReadWrite=\"Read/Write\"/>"
               "</OPC_UA_Server_Variables></OPC_UA_Server>";
        // The Publish page and a publish cell are set, so any unwanted selection would show as a
        // change.
        window->PageControl1->setCurrentWidget(window->TS_MQTT_Publish);
        window->ACG_Pub->Set_Current_Cell({1, cfr::MQTT_Topic_Col});
        When_Modal([&](QWidget* modal) {
            auto* map = qobject_cast<cfr::gui::TFData_Map*>(modal);
            QVERIFY(map);
            // The quotes limit the match to the finding that names the variable Long, not to any
            // text that merely contains the word.
            Double_Click_Finding(map, Finding_Row(map, QStringLiteral("\"Long\"")));
        });
        window->Btn_Map->click();
        QVERIFY(!Map_Window()->isVisible());
        // The page and the current cell are exactly as they were set before the click.
        QCOMPARE(window->PageControl1->currentWidget(), window->TS_MQTT_Publish);
        QCOMPARE(window->ACG_Pub->Current_Cell(), (cfr::Cell_Pos{1, cfr::MQTT_Topic_Col}));
        window->hide();
    }

    void A_File_That_Cannot_Be_Read_Is_Named() {
        // Only an opening tag is written, so the MQTT file cannot be read as a table.
        std::ofstream(app->state.MQTT_Set_Topic_File, std::ios::binary) << "<MQTT_Set_Topic>";
        cfr::gui::TFOPC_UA_Server_Access* window = app->context.dialogs.FOPC_UA_Server_Access;
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        When_Modal([&](QWidget* modal) {
            auto* map = qobject_cast<cfr::gui::TFData_Map*>(modal);
            QVERIFY(map);
            // Only the prefix is fixed. What follows the file name's colon is not compared.
            QVERIFY(map->L_Errors->text().startsWith(
                QStringLiteral("Left out of the map, the file cannot be read: MQTT_Set_Topic.xml: ")));
            // Only the two variables remain, because the unreadable file's rows are left out.
            QCOMPARE(map->Map().items.size(), 2u);
            map->Btn_Close->click();
        });
        window->Btn_Map->click();
        QVERIFY(!Map_Window()->isVisible());
        window->hide();
    }

    void A_Language_Switch_Reaches_The_Map() {
        // Each key of the language file is followed by the text the checks below expect to see.
        app->Write_File("LANGUAGE/Deutsch.lng",
                        "STR1323 = Datenkarte\nSTR1330 = Gesendet\nSTR1353 = Stufe\nSTR1439 = Karte...\n"
                        "STR2892 = Karte...\n");
        cfr::Switch_Language_Texts(app->state, "Deutsch");
        // The map has not been opened, so the switch must reach a window that is still hidden.
        app->main_window->Change_Language();
        cfr::gui::TFData_Map* map = Map_Window();
        QCOMPARE(map->windowTitle(), QStringLiteral("Datenkarte"));
        // The legend label is looked up by its object name, not by position.
        QCOMPARE(map->findChild<QLabel*>(QStringLiteral("L_Legend_3"))->text(), QStringLiteral("Gesendet"));
        QCOMPARE(map->LV_Findings->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Stufe"));
        // Both windows that open the map must take the new button text.
        QCOMPARE(app->context.dialogs.FOPC_UA_Server_Access->Btn_Map->text(), QStringLiteral("Karte..."));
        QCOMPARE(app->context.dialogs.FMQTT_Set_Topic->Btn_Map->text(), QStringLiteral("Karte..."));
    }
};

// QTEST_MAIN creates the application and runs each private slot between init and cleanup. The moc
// include is needed because this Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(Test_Data_Map_Window)
#include "test_data_map_window.moc"
