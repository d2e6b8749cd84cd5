// The parameters window's Test Connection button, its waiting dialog and the result dialog, with
// a broker client that answers from the test (no network).

#include "core/app/projects.h"
#include "core/connect/broker_test.h"
#include "core/connect/connect_texts.h"
#include "gui/params/TFParGen.h"
#include "gui/params/connection_test.h"
#include "gui_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <thread>

using namespace cfr;
namespace ct = cfr::connect_text;

namespace {

// Records each request and notes whether Connect ran on the GUI thread. Without wait_for_cancel it
// returns `answer` at once. With it, Connect loops in 5 ms steps until the cancel flag is set,
// then reports Cancelled. `connecting` is atomic because the test polls it from the GUI thread
// while Connect runs.
class Fake_Broker : public Broker_Client {
public:
    Broker_Attempt Connect(const Broker_Request& request, const std::atomic<bool>& cancel) override {
        requests.push_back(request);
        connecting = true;
        on_gui_thread = QThread::currentThread() == QApplication::instance()->thread();
        if (!wait_for_cancel) return answer;
        while (!cancel) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Broker_Attempt cancelled;
        cancelled.outcome = Broker_Outcome::Cancelled;
        return cancelled;
    }
    // Connected after 12'000 µs, which the result step shows as "Connected in 12 ms".
    Broker_Attempt answer = [] {
        Broker_Attempt attempt;
        attempt.outcome = Broker_Outcome::Connected;
        attempt.elapsed_us = 12'000;
        return attempt;
    }();
    bool wait_for_cancel = false;
    std::atomic<bool> connecting{false};
    bool on_gui_thread = true;
    std::vector<Broker_Request> requests;
};

// Runs `action` on the window named `name` once it shows; the flag tells whether it did. A watch
// that sees nothing ends with the application.
std::shared_ptr<bool> When_Shown(const QString& name, std::function<void(QWidget*)> action) {
    // Returns the flag through a shared_ptr because the watch outlives this call. The timer is
    // parented to the application, so a watch that never stops is destroyed with it. Each tick
    // scans the visible top-level windows for the object name, and the watch stops after 5000 ms.
    auto seen = std::make_shared<bool>(false);
    auto* timer = new QTimer(QApplication::instance());
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [=] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() != name || !window->isVisible()) continue;
            timer->stop();
            timer->deleteLater();
            *seen = true;
            action(window);
            return;
        }
        if (clock->elapsed() > 5000) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
    return seen;
}

// Counts paint events and never consumes them, since it returns false.
class Paint_Counter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
    int paints = 0;
};

} // namespace

// `broker` is a member kept across test cases, so init resets its request list and flags for each
// one; the configurator, its "Plant" project and the window are fresh in every case.
class Test_Connection_Window : public QObject {
    Q_OBJECT

    std::unique_ptr<test::Test_Configurator> configurator;
    gui::TFParGen* window = nullptr;
    Fake_Broker broker;

    // A missing control ends the whole run through qFatal instead of failing a single check.
    template <typename T = QWidget> T* Find(QWidget* parent, const char* name) {
        T* found = parent->findChild<T*>(QString::fromLatin1(name));
        if (!found) qFatal("no control %s", name);
        return found;
    }
    // Expected texts come from the configurator's text table, so the checks follow whatever that
    // table holds.
    QString Text(int index) const { return QString::fromStdString(configurator->state.Text(index)); }
    void Show() {
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
    void Click_Test() { window->Btn_Test_Connection->click(); }

private slots:
    void init() {
        configurator = std::make_unique<test::Test_Configurator>();
        // The test requires Create_New_Project to return 0 before any case runs.
        QCOMPARE(Create_New_Project(configurator->state, "Plant"), 0);
        window = configurator->context.dialogs.FParGen;
        broker.requests.clear();
        broker.wait_for_cancel = false;
        broker.connecting = false;
        // The broker is set only after the window exists. A later case sets it to nullptr after
        // init and still gets the "no broker" message, which shows the click reads the client from
        // the context.
        configurator->context.broker = &broker;
    }
    void cleanup() {
        window->hide();
        configurator.reset();
    }

    // The Tab from the test button must land on OK, which proves the test button comes just before
    // OK in the tab order.
    void The_Button_Sits_Left_Of_Ok_And_Comes_Before_It() {
        Show();
        gui::Picture_Button* test = window->Btn_Test_Connection;
        QCOMPARE(test->text(), Text(ct::Btn_Test_Connection));
        QCOMPARE(test->toolTip(), Text(ct::Btn_Test_Connection_Hint));
        QCOMPARE(test->parentWidget(), window->P_Button);
        QCOMPARE(test->y(), window->Btn_OK->y());
        QVERIFY(test->geometry().right() < window->Btn_OK->x());
        QVERIFY(test->x() > 0);
        test->setFocus();
        QTest::keyClick(test, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window->Btn_OK));
    }

    // The watch is set before the click because Click_Test returns only after the result dialog
    // closes. Each step item keeps its status number in Qt::UserRole. The first run connects under
    // the entered ID with "-cfr117-test" added. The URL's port 1884 disagrees with the Server Port
    // of 1883, which gives a warning step. Test Again with CB_Same_Client_ID checked uses the
    // exact "gw-01".
    void The_Values_Shown_Are_Tested_And_Each_Step_Listed() {
        Show();
        QTest::keyClicks(Find<QLineEdit>(window, "E_MQTT_Server"), "mqtt://127.0.0.1:1884");
        QTest::keyClicks(Find<QLineEdit>(window, "E_MQTT_Client_ID"), "gw-01");
        QStringList first_run, second_run;
        QString summary;
        When_Shown("Connection_Result", [&](QWidget* dialog) {
            auto* steps = Find<QListWidget>(dialog, "LB_Steps");
            summary = Find<QLabel>(dialog, "L_Summary")->text();
            for (int i = 0; i < steps->count(); ++i)
                first_run << QString::number(steps->item(i)->data(Qt::UserRole).toInt()) + " " +
                                 steps->item(i)->text();
            // Again with the exact identifier, from the result dialog.
            Find<QCheckBox>(dialog, "CB_Same_Client_ID")->setChecked(true);
            Find<QPushButton>(dialog, "Btn_Test_Again")->click();
            for (int i = 0; i < steps->count(); ++i) second_run << steps->item(i)->text();
            Find<QPushButton>(dialog, "Btn_Close")->click();
        });
        Click_Test();
        QCOMPARE(summary, Text(ct::Summary_Passed));
        const QString ok = QString::number(static_cast<int>(Step_Status::Ok)) + " ";
        const QString warning = QString::number(static_cast<int>(Step_Status::Warning)) + " ";
        QCOMPARE(first_run.size(), 5);
        QVERIFY2(first_run[0].startsWith(warning + "The URL names port 1884 but Server Port is 1883"),
                 qPrintable(first_run[0]));
        QCOMPARE(first_run[1], ok + "Broker 127.0.0.1, port 1883, without TLS.");
        QVERIFY2(first_run[2].startsWith(ok + "The test connects as \"gw-01-cfr117-test\""),
                 qPrintable(first_run[2]));
        QCOMPARE(first_run[4],
                 ok + "Connected in 12 ms; the test then disconnected cleanly, so the will was not sent.");
        QVERIFY2(second_run[2].startsWith("The test connects with the exact Client ID \"gw-01\""),
                 qPrintable(second_run[2]));
        QCOMPARE(broker.requests.size(), std::size_t{2});
        QCOMPARE(broker.requests[0].client_id, std::string("gw-01-cfr117-test"));
        QCOMPARE(broker.requests[1].client_id, std::string("gw-01"));
        // Connect ran off the GUI thread, and nothing was saved to the ParGen file.
        QVERIFY(!broker.on_gui_thread);
        // The test saves nothing: the values are still only in the window.
        QVERIFY(!std::filesystem::exists(configurator->state.ParGen_File));
        QCOMPARE(Find<QLineEdit>(window, "E_MQTT_Client_ID")->text(), QStringLiteral("gw-01"));
    }

    // With TLS and server authentication switched on and nothing else given, the test lists two
    // problem steps and never calls the broker.
    void Tls_Problems_Are_Listed_And_Nothing_Connects() {
        Show();
        QTest::keyClicks(Find<QLineEdit>(window, "E_MQTT_Server"), "broker.plant");
        Find<QCheckBox>(window, "CB_TLS_Enable")->click();
        Find<QCheckBox>(window, "CB_TLS_En_Server_Auth")->click();
        QString summary;
        std::vector<int> statuses;
        When_Shown("Connection_Result", [&](QWidget* dialog) {
            summary = Find<QLabel>(dialog, "L_Summary")->text();
            auto* steps = Find<QListWidget>(dialog, "LB_Steps");
            for (int i = 0; i < steps->count(); ++i)
                statuses.push_back(steps->item(i)->data(Qt::UserRole).toInt());
            static_cast<QDialog*>(dialog)->accept();
        });
        Click_Test();
        QCOMPARE(summary, Text(ct::Summary_Problems));
        const int problem = static_cast<int>(Step_Status::Problem);
        QCOMPARE(statuses, (std::vector<int>{problem, problem}));
        QVERIFY(broker.requests.empty());
    }

    // The broker blocks until cancelled. While the waiting dialog is open, the test forces a
    // repaint of the title band and requires a paint within 2 s. It then waits until Connect has
    // started before pressing Cancel. After a cancel no result dialog may show; the extra 50 ms
    // gives that watch a few more ticks to see one.
    void Cancel_Ends_The_Wait_While_The_Window_Repaints() {
        Show();
        QTest::keyClicks(Find<QLineEdit>(window, "E_MQTT_Server"), "127.0.0.1");
        QTest::keyClicks(Find<QLineEdit>(window, "E_MQTT_Client_ID"), "gw-01");
        broker.wait_for_cancel = true;
        Paint_Counter counter;
        QWidget* title = Find(window, "P_Title");
        title->installEventFilter(&counter);
        bool window_painted = false;
        When_Shown("Connection_Wait", [&](QWidget* wait) {
            // The window behind the waiting dialog still paints what needs painting.
            counter.paints = 0;
            title->update();
            window_painted = QTest::qWaitFor([&] { return counter.paints > 0; }, 2000);
            QVERIFY(QTest::qWaitFor([&] { return broker.connecting.load(); }, 2000));
            Find<QPushButton>(wait, "Btn_Cancel")->click();
        });
        const auto result_shown =
            When_Shown("Connection_Result", [](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
        Click_Test();
        title->removeEventFilter(&counter);
        QVERIFY(window_painted);
        QCOMPARE(broker.requests.size(), std::size_t{1});
        QTest::qWait(50);
        QVERIFY(!*result_shown);
        QVERIFY(window->isVisible());
    }

    // With no broker client, the button shows only the No_Broker_Client message.
    void Without_A_Broker_Client_The_Button_Says_So() {
        configurator->context.broker = nullptr;
        Show();
        Click_Test();
        QCOMPARE(configurator->messages.shown.size(), std::size_t{1});
        QCOMPARE(configurator->messages.shown.back().text, configurator->state.Text(ct::No_Broker_Client));
    }

    // Set_Lang reads the button text from the table again.
    void A_Language_Change_Reaches_The_Button() {
        configurator->state.Text_Table[ct::Btn_Test_Connection] = "Verbindung testen...";
        window->Set_Lang();
        QCOMPARE(window->Btn_Test_Connection->text(), QStringLiteral("Verbindung testen..."));
    }
};

// Runs every private slot, calling init before each slot and cleanup after it.
QTEST_MAIN(Test_Connection_Window)
#include "test_connection_test.moc"
