// Opening a configuration that another configurator has open: the question names who has it
// open, and the answers open it for editing, read only (nothing saved) or not at all. A save
// while another program saves into the folder waits with a dialog that names it and can cancel.

#include "core/app/folder_lock.h"
#include "core/app/identity.h"
#include "core/app/open_marker.h"
#include "core/app/projects.h"
#include "gui/params/TFParGen.h"
#include "gui_test_support.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using cfr::test::Test_Configurator;
using cfr::test::When_Modal;

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Opens `name` through the Open button and the list, as the user does.
void Open_By_Hand(Test_Configurator& app, const QString& name) {
    When_Modal([name](QWidget* dialog) {
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("ListBox1"));
        const auto found = list->findItems(name, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        list->setCurrentItem(found[0]);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
    });
    QTest::mouseClick(app.main_window->Btn_Open, Qt::LeftButton);
}

class Test_Open_Marker : public QObject {
    Q_OBJECT

private slots:
    void The_Answers_Open_For_Editing_Read_Only_Or_Not_At_All() {
        const cfr::Folder_Holder other{"bo", cfr::Current_Who().host + "-desk", 4242, "2026-12-13T10:00:00Z"};
        const struct {
            const char* name;
            std::deque<bool> answers;
            bool opened;
            bool read_only;
        } cases[] = {
            {"open anyway", {true}, true, false},
            {"read only", {false, true}, true, true},
            {"cancel", {false, false}, false, false},
        };
        for (const auto& each : cases) {
            Test_Configurator app;
            const std::string dir = app.Program_Dir() + "/PROJECTS/Shared";
            std::filesystem::create_directories(dir);
            Write(dir + "/" + cfr::Open_Marker_File_Name, cfr::Holder_Text(other));
            app.messages.answers = each.answers;
            Open_By_Hand(app, QStringLiteral("Shared"));

            QVERIFY2(!app.messages.shown.empty(), each.name);
            const std::string& asked = app.messages.shown.front().text;
            QCOMPARE(app.messages.shown.front().kind, std::string("question"));
            QVERIFY2(asked.find("bo on " + other.host + " since 2026-12-13T10:00:00Z") != std::string::npos,
                     asked.c_str());
            QCOMPARE(app.messages.shown.size(), each.answers.size()); // the second question only after No
            QCOMPARE(app.state.Active_Project_Dir, each.opened ? dir : std::string());
            QCOMPARE(app.context.read_only, each.read_only);
            const std::optional<cfr::Folder_Holder> marker =
                cfr::Holder_From_Text(Read(dir + "/" + cfr::Open_Marker_File_Name));
            QVERIFY(marker.has_value());
            // Opened for editing, the marker is this program's; otherwise the other's stays.
            QCOMPARE(marker->pid,
                     each.opened && !each.read_only ? static_cast<long long>(::getpid()) : 4242LL);
            if (each.read_only) {
                const QLabel* label = app.main_window->findChild<QLabel*>(QStringLiteral("L_Name_Conf_L2"));
                QCOMPARE(label->text(), QStringLiteral("Shared (read only)"));
            }
        }
    }

    // Read only, the editors show but OK saves nothing and says why; the window keeps the input.
    void A_Read_Only_Configuration_Is_Not_Saved() {
        Test_Configurator app;
        const std::string dir = app.Program_Dir() + "/PROJECTS/Shared";
        std::filesystem::create_directories(dir);
        Write(dir + "/ParGen.xml", "<Par_Gen><NTP_Poll_Time>5</NTP_Poll_Time></Par_Gen>");
        const cfr::Folder_Holder other{"bo", cfr::Current_Who().host + "-desk", 4242, "t"};
        Write(dir + "/" + cfr::Open_Marker_File_Name, cfr::Holder_Text(other));
        app.messages.answers = {false, true};
        Open_By_Hand(app, QStringLiteral("Shared"));
        QVERIFY(app.context.read_only);
        const std::string before = Read(dir + "/ParGen.xml");
        app.messages.shown.clear();

        cfr::gui::TFParGen* window = app.context.dialogs.FParGen;
        window->show();
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
        QCOMPARE(app.messages.shown.size(), std::size_t{1});
        QCOMPARE(app.messages.shown[0].kind, std::string("warning"));
        QCOMPARE(app.messages.shown[0].text, app.state.Text(2052));
        QVERIFY(window->isVisible());
        QCOMPARE(Read(dir + "/ParGen.xml"), before);
        QVERIFY(!std::filesystem::exists(dir + "/history.jsonl")); // nothing written into the folder
        window->hide();
    }

    // Another program holds the folder: OK waits with a dialog naming it; Cancel writes nothing and
    // keeps the window open; once the folder is free, OK saves at once.
    void A_Save_Waits_For_The_Folder_With_Cancel() {
        Test_Configurator app;
        QCOMPARE(cfr::Create_New_Project(app.state, "Plant"), 0);
        const std::string dir = app.state.Active_Project_Dir;
        Write(app.state.ParGen_File, "<Par_Gen><NTP_Poll_Time>5</NTP_Poll_Time></Par_Gen>");
        const std::string before = Read(app.state.ParGen_File);
        std::atomic<bool> held{false};
        std::atomic<bool> release{false};
        std::thread holder([&] {
            const cfr::Folder_Lock lock = cfr::Lock_Folder(dir);
            held = lock.Held();
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
        while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(5));

        cfr::gui::TFParGen* window = app.context.dialogs.FParGen;
        window->show();
        QString said;
        When_Modal([&said](QWidget* dialog) {
            said = dialog->findChild<QLabel*>(QStringLiteral("L_Waiting"))->text();
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Btn_Cancel")), Qt::LeftButton);
        });
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
        const cfr::Who who = cfr::Current_Who();
        QVERIFY2(said.contains(QString::fromStdString(who.user + " on " + who.host)), qPrintable(said));
        QCOMPARE(app.messages.shown.size(), std::size_t{1});
        QCOMPARE(app.messages.shown[0].text, app.state.Text(2055));
        QVERIFY(window->isVisible());
        QCOMPARE(Read(app.state.ParGen_File), before);
        QVERIFY(!std::filesystem::exists(dir + "/history.jsonl")); // nothing recorded either

        release = true;
        holder.join();
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
        QVERIFY(!window->isVisible());
        QCOMPARE(app.messages.shown.size(), std::size_t{1});
        // Written whole by the window now (the values are the same, so the history has nothing to add).
        QVERIFY(Read(app.state.ParGen_File) != before);
    }

    // A marker left by a configurator that died on this host asks nothing; the program's own
    // marker goes when another configuration is opened and when the program ends.
    void Stale_Markers_Are_Ignored_And_Own_Markers_Removed() {
        Test_Configurator app;
        const std::string one = app.Program_Dir() + "/PROJECTS/One";
        const std::string two = app.Program_Dir() + "/PROJECTS/Two";
        std::filesystem::create_directories(one);
        std::filesystem::create_directories(two);
        const pid_t ended = ::fork();
        if (ended == 0) ::_exit(0);
        ::waitpid(ended, nullptr, 0);
        Write(one + "/" + cfr::Open_Marker_File_Name,
              cfr::Holder_Text({"bo", cfr::Current_Who().host, ended, "t"}));
        Open_By_Hand(app, QStringLiteral("One"));
        QVERIFY(app.messages.shown.empty());
        QCOMPARE(app.state.Active_Project_Dir, one);
        QCOMPARE(cfr::Holder_From_Text(Read(one + "/" + cfr::Open_Marker_File_Name))->pid,
                 static_cast<long long>(::getpid()));
        Open_By_Hand(app, QStringLiteral("Two"));
        QVERIFY(!std::filesystem::exists(one + "/" + cfr::Open_Marker_File_Name));
        QVERIFY(std::filesystem::exists(two + "/" + cfr::Open_Marker_File_Name));
        app.main_window.reset();
        QVERIFY(!std::filesystem::exists(two + "/" + cfr::Open_Marker_File_Name));
    }
};

} // namespace

QTEST_MAIN(Test_Open_Marker)
#include "test_open_marker.moc"
