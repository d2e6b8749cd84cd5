// Update Device in the main window: compile, save the three banks, then the update dialog; a
// compile or save error shows one error box, writes nothing and opens no dialog.

#include "core/app/projects.h"
#include "core/image/USaveBincc.h"
#include "gui_test_support.h"

#include <QDialog>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <memory>

namespace cfr::test {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const char* const Topics =
    "<MQTT_Set_Topic><MQTT_Publish><row Topic=\"a/b\" Retained=\"N\" QoS=\"%\" "
    "DataType=\"Int\" Dimension=\"2\" Position=\"0\" Template=\"$VALUE$\" Mnemonic=\"M\"/>"
    "</MQTT_Publish><MQTT_Subscribe/></MQTT_Set_Topic>";

std::string Topics_With_QoS(const std::string& qos) {
    std::string xml = Topics;
    xml.replace(xml.find('%'), 1, qos);
    return xml;
}

// A clock that moves only when told.
class Stepped_Clock : public Clock {
public:
    std::int64_t Now_Us() override { return now_us; }
    void Sleep_Us(std::int64_t us) override { now_us += us; }
    std::int64_t now_us = 1'000'000'000;
};

class Test_Update_Device : public QObject {
    Q_OBJECT

private:
    // Presses Update Device; returns the object name of the modal dialog it opened (closed at once).
    static QString Press_Update(Test_Configurator& app) {
        constexpr int Poll_ms = 300;
        auto opened = std::make_shared<QString>();
        When_Modal(
            [opened](QWidget* modal) {
                *opened = modal->objectName();
                if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
            },
            Poll_ms);
        app.main_window->Btn_Click(app.main_window->Btn_CreateBin);
        // When no dialog opened, let the watcher run out so it cannot act in the next test.
        if (opened->isEmpty()) QTest::qWait(Poll_ms + 50);
        return *opened;
    }

    static fs::path Open_Project(Test_Configurator& app) {
        if (Create_New_Project(app.state, "Plant") != 0) return {};
        return app.state.Active_Project_Dir;
    }

private slots:
    void Writes_The_Three_Banks_And_Opens_The_Update_Dialog() {
        Test_Configurator app;
        const fs::path project = Open_Project(app);
        QVERIFY(!project.empty());
        Write(project / "ParGen.xml", "<Par_Gen><MQTT_Server_URL>broker</MQTT_Server_URL></Par_Gen>");
        Write(project / "MQTT_Set_Topic.xml", Topics_With_QoS("1"));
        fs::remove_all(project / "bin"); // a missing bin folder is made again

        QCOMPARE(Press_Update(app), QStringLiteral("TFBoot"));
        QVERIFY(app.messages.shown.empty());
        USaveBincc expected;
        QVERIFY(expected.Compile_Device_Image(Project_Image_Files(project.string())).ok);
        for (int bank = 1; bank <= 3; ++bank) {
            const auto bytes = expected.Bank(bank);
            QCOMPARE(Read(project / "bin" / Bank_File_Names[bank - 1]),
                     std::string(bytes.begin(), bytes.end()));
        }
    }

    // The version check blocks for up to 10 s and must not fire inside the echo check; afterwards
    // it goes on with the time it had left, not a fresh minute or two hours.
    void The_Version_Check_Waits_While_The_Update_Dialog_Is_Open() {
        Test_Configurator app;
        QVERIFY(!Open_Project(app).empty());
        app.state.Enable_Internet = app.state.Enable_Update = true;
        QTimer* timer = app.main_window->Timer_Update;
        app.main_window->Update_Timer_State();
        auto active_while_open = std::make_shared<bool>(true);
        When_Modal([timer, active_while_open](QWidget* modal) {
            *active_while_open = timer->isActive();
            static_cast<QDialog*>(modal)->reject();
        });
        app.main_window->Btn_Click(app.main_window->Btn_CreateBin);
        QVERIFY(!*active_while_open);
        QVERIFY(timer->isActive());
        // A coarse timer may run up to 5 % late.
        QVERIFY(timer->remainingTime() > 50000 && timer->remainingTime() <= 63000);

        // Switched off meanwhile (it cannot be from this dialog, but the rule holds): stays off.
        app.state.Enable_Update = false;
        When_Modal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
        app.main_window->Btn_Click(app.main_window->Btn_CreateBin);
        QVERIFY(!timer->isActive());
    }

    // Held and resumed, the timer goes on with the time it had left, once: switched off and on
    // again it counts its own interval (a minute before the first check, two hours after), not
    // the seconds that were left.
    void A_Resumed_Timer_Keeps_Its_Own_Interval() {
        Test_Configurator app;
        QVERIFY(!Open_Project(app).empty());
        Stepped_Clock clock;
        app.context.clock = &clock;
        gui::TFTessaroeFirmWare& window = *app.main_window;
        window.HTTP1.reset(); // the check asks no server
        QTimer* timer = window.Timer_Update;
        // A coarse timer may run up to 5 % late, and the test itself takes some time.
        const auto left_about = [timer](int ms) {
            const int left = timer->remainingTime();
            return timer->isActive() && left > ms - ms / 10 && left <= ms + ms / 20;
        };
        const auto off_and_on = [&app, &window] {
            app.state.Enable_Update = false;
            window.Update_Timer_State();
            app.state.Enable_Update = true;
            window.Update_Timer_State();
        };
        app.state.Enable_Internet = app.state.Enable_Update = true;
        window.Update_Timer_State();
        QVERIFY(left_about(60000));

        clock.now_us += 50'000'000;
        QCOMPARE(Press_Update(app), QStringLiteral("TFBoot"));
        QVERIFY2(left_about(10000), QByteArray::number(timer->remainingTime()));
        off_and_on();
        QVERIFY2(left_about(60000), QByteArray::number(timer->remainingTime()));

        window.Timer_UpdateTimer();
        QVERIFY(left_about(7200000));
        clock.now_us += 1800'000'000;
        QCOMPARE(Press_Update(app), QStringLiteral("TFBoot"));
        QVERIFY2(left_about(5400000), QByteArray::number(timer->remainingTime()));
        off_and_on();
        QVERIFY2(left_about(7200000), QByteArray::number(timer->remainingTime()));
    }

    void A_Fleet_Template_Is_Updated_On_Its_Own_Only_When_The_User_Says_So() {
        Test_Configurator app;
        const fs::path project = Open_Project(app);
        QVERIFY(!project.empty());
        Write(project / "ParGen.xml", "<Par_Gen><MQTT_Client_ID>gw-{{Line}}</MQTT_Client_ID></Par_Gen>");
        fs::remove_all(project / "bin");
        app.messages.answers = {false};
        QCOMPARE(Press_Update(app), QString());
        QCOMPARE(app.messages.shown.size(), std::size_t{1});
        QCOMPARE(app.messages.shown[0].kind, std::string("question"));
        QVERIFY(app.messages.shown[0].text.starts_with("This configuration holds placeholders ({{Line}})"));
        QVERIFY(!fs::exists(project / "bin" / "bank1.bin"));

        app.messages.answers = {true};
        QCOMPARE(Press_Update(app), QStringLiteral("TFBoot"));
        QVERIFY(fs::exists(project / "bin" / "bank1.bin"));
    }

    void A_Compile_Error_Shows_An_Error_And_Writes_Nothing() {
        Test_Configurator app;
        const fs::path project = Open_Project(app);
        QVERIFY(!project.empty());
        Write(project / "MQTT_Set_Topic.xml", Topics_With_QoS(""));

        QCOMPARE(Press_Update(app), QString());
        QCOMPARE(app.messages.shown.size(), std::size_t{1});
        QCOMPARE(app.messages.shown[0].kind, std::string("error"));
        QCOMPARE(app.messages.shown[0].text, std::string("Error!!! The device image cannot be built: "
                                                         "MQTT_Set_Topic.xml: publish row 1: QoS is empty"));
        QVERIFY(fs::is_empty(project / "bin"));
    }

    void A_Save_Error_Names_The_File_And_Opens_No_Dialog() {
        Test_Configurator app;
        const fs::path project = Open_Project(app);
        QVERIFY(!project.empty());
        fs::remove_all(project / "bin");
        Write(project / "bin", "a file where the bin folder belongs");

        QCOMPARE(Press_Update(app), QString());
        QCOMPARE(app.messages.shown.size(), std::size_t{1});
        const std::string& text = app.messages.shown[0].text;
        QVERIFY2(text.starts_with("Error!!! The device image cannot be saved: " + (project / "bin").string()),
                 text.c_str());
    }
};

} // namespace
} // namespace cfr::test

QTEST_MAIN(cfr::test::Test_Update_Device)
#include "test_update_device.moc"
