// A window manager shows a window again when it is restored after being minimised (the window
// itself, or the whole desktop). That show comes from the window system, not from the program: no
// window may reload what it shows on it, or whatever the user typed since it opened would be lost.

#include "core/app/projects.h"
#include "core/tables/mqtt_tables.h"
#include "core/tables/opc_ua_list.h"
#include "gui/app/TFNew_Project.h"
#include "gui/app/TFOpenConf.h"
#include "gui/options/TFAbout.h"
#include "gui/options/TFSoftOptions.h"
#include "gui/params/TFParGen.h"
#include "gui/tables/TFMQTT_Set_Topic.h"
#include "gui/tables/TFOPC_UA_Server_Access.h"
#include "gui/tables/TFTopicTemplate.h"
#include "gui/update/TFBoot.h"
#include "gui_test_support.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <functional>

using namespace cfr;

namespace {

// What the window system sends when it shows a restored window. Delivered straight to the window:
// QApplication::sendEvent would mark it as the program's own.
void Restore(QObject* window) {
    // The event lives on the stack and goes to this one window only. Nothing is queued.
    QShowEvent event;
    QSpontaneKeyEvent::setSpontaneous(&event);
    window->event(&event);
}

// Each case names a dialog, picks it out of Dialogs and supplies a matching edit and check. The
// name labels any failure.
struct Restore_Case {
    const char* name;
    std::function<QDialog*(gui::Dialogs&)> window;
    // Changes what the window shows, as a user would; then tells whether the change is still there.
    std::function<void(QDialog*)> edit;
    std::function<bool(QDialog*)> kept;
};

template <typename T> T* Child(QDialog* window, const char* name) {
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    // qFatal stops the whole run, so a renamed or missing control is reported by name rather than
    // as a null pointer later.
    if (!found) qFatal("no control %s", name);
    return found;
}

const QString Typed = QStringLiteral("typed by the user");

} // namespace

class Test_Window_Restore : public QObject {
    Q_OBJECT

private slots:
    void Restoring_A_Window_Keeps_What_The_User_Changed() {
        using gui::Dialogs;
        const Restore_Case cases[] = {
            {"new configuration", [](Dialogs& d) -> QDialog* { return d.FNew_Project; },
             [](QDialog* w) { Child<QLineEdit>(w, "E_New_Proj")->setText(Typed); },
             [](QDialog* w) { return Child<QLineEdit>(w, "E_New_Proj")->text() == Typed; }},
            {"open configuration", [](Dialogs& d) -> QDialog* { return d.FOpenConf; },
             [](QDialog* w) { Child<QListWidget>(w, "ListBox1")->setCurrentRow(1); },
             [](QDialog* w) { return Child<QListWidget>(w, "ListBox1")->currentRow() == 1; }},
            {"software options", [](Dialogs& d) -> QDialog* { return d.FSoftOptions; },
             [](QDialog* w) {
                 auto* options = static_cast<gui::TFSoftOptions*>(w);
                 // The check box is toggled so that it differs from what was loaded. kept then
                 // expects it checked.
                 options->CB_Soft_Set_Jump_Table->setChecked(!options->CB_Soft_Set_Jump_Table->isChecked());
                 options->PC_Options->setCurrentIndex(1);
             },
             [](QDialog* w) {
                 auto* options = static_cast<gui::TFSoftOptions*>(w);
                 return options->CB_Soft_Set_Jump_Table->isChecked() &&
                        options->PC_Options->currentIndex() == 1;
             }},
            {"about", [](Dialogs& d) -> QDialog* { return d.FAbout; },
             [](QDialog* w) { static_cast<gui::TFAbout*>(w)->Label9->setText(Typed); },
             [](QDialog* w) { return static_cast<gui::TFAbout*>(w)->Label9->text() == Typed; }},
            {"communication parameters", [](Dialogs& d) -> QDialog* { return d.FParGen; },
             [](QDialog* w) { Child<QLineEdit>(w, "E_MQTT_Server")->setText(Typed); },
             [](QDialog* w) { return Child<QLineEdit>(w, "E_MQTT_Server")->text() == Typed; }},
            {"OPC UA variables", [](Dialogs& d) -> QDialog* { return d.FOPC_UA_Server_Access; },
             [](QDialog* w) {
                 // Row 3, Name column: a table cell the user could type into.
                 static_cast<gui::TFOPC_UA_Server_Access*>(w)->ASG->Table().Set_Text(3, OPC_UA_Col::Name,
                                                                                     "typed");
             },
             [](QDialog* w) {
                 return static_cast<gui::TFOPC_UA_Server_Access*>(w)->ASG->Table().Text(
                            3, OPC_UA_Col::Name) == "typed";
             }},
            {"MQTT topics", [](Dialogs& d) -> QDialog* { return d.FMQTT_Set_Topic; },
             [](QDialog* w) {
                 auto* mqtt = static_cast<gui::TFMQTT_Set_Topic*>(w);
                 mqtt->ACG_Pub->Table().Set_Text(1, MQTT_Topic_Col, "plant/edited");
                 mqtt->PageControl1->setCurrentWidget(mqtt->TS_MQTT_Subscribe);
             },
             [](QDialog* w) {
                 auto* mqtt = static_cast<gui::TFMQTT_Set_Topic*>(w);
                 return mqtt->ACG_Pub->Table().Text(1, MQTT_Topic_Col) == "plant/edited" &&
                        mqtt->PageControl1->currentWidget() == mqtt->TS_MQTT_Subscribe;
             }},
            {"update", [](Dialogs& d) -> QDialog* { return d.FBoot; },
             [](QDialog* w) { Child<QLineEdit>(w, "E_IP4")->setText(QStringLiteral("77")); },
             [](QDialog* w) { return Child<QLineEdit>(w, "E_IP4")->text() == QStringLiteral("77"); }},
            {"topic template", [](Dialogs& d) -> QDialog* { return d.FTopicTemplate; },
             [](QDialog* w) {
                 auto* box = static_cast<gui::TFTopicTemplate*>(w)->RE_TopicTemplate;
                 box->setPlainText(Typed);
                 QTextCursor cursor = box->textCursor();
                 cursor.setPosition(3);
                 box->setTextCursor(cursor);
                 // Moving the window lets the position check below show that a restore does not
                 // put it back where it opened.
                 w->move(w->pos() + QPoint(40, 30));
             },
             [](QDialog* w) {
                 auto* box = static_cast<gui::TFTopicTemplate*>(w)->RE_TopicTemplate;
                 return box->toPlainText() == Typed && box->textCursor().position() == 3;
             }},
        };
        // A fresh Test_Configurator per case keeps one dialog's edits and projects away from the
        // next.
        for (const Restore_Case& c : cases) {
            test::Test_Configurator app;
            QCOMPARE(Create_New_Project(app.state, "First"), 0);
            // With two configurations the open-configuration list has a row 1 to select.
            QCOMPARE(Create_New_Project(app.state, "Second"), 0);
            app.state.Device_IP_Address = "192.168.0.10";
            QDialog* window = c.window(app.context.dialogs);
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            c.edit(window);
            const QPoint placed = window->pos();
            // Something the window would load on a new showing changes meanwhile.
            QCOMPARE(Create_New_Project(app.state, "Third"), 0);
            Restore(window);
            // Lets any work queued by the show event run before the check.
            QApplication::processEvents();
            QVERIFY2(c.kept(window), c.name);
            QVERIFY2(window->pos() == placed, c.name);
            // A new showing by the program still loads afresh.
            window->hide();
            window->show();
            // A show by the program must reload and undo the edit. This proves each edit really is
            // something a showing resets, so the restore check above cannot pass by chance.
            QVERIFY2(!c.kept(window), c.name);
            window->hide();
        }
    }
};

QTEST_MAIN(Test_Window_Restore)
#include "test_window_restore.moc"
