/*
 * Tests Run_Ethernet_Update, which asks the gateway for an answer, then writes the
 * Ethernet_Update.xml job into the program folder and copies the choice into Shared_State. It then
 * starts the updater, waits for it and reports an Update_Outcome; once the updater has the job, it
 * records a deployment under the active project. Update_Ports bundles the gateway, clock, event
 * pump, program starter and message box, plus wait settings. The fakes share one Fake_Clock, so
 * waits pass without real time. Only the wine test starts real processes, and it pairs them with a
 * clock that also sleeps.
 */
#include "core/app/file_util.h"
#include "core/app/text_util.h"
#include "core/lang/text_table.h"
#include "core/update/deployments.h"
#include "core/update/device_update.h"
#include "test_support.h"
#include "update_fakes.h"

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace cfr {
namespace {

using test::Fake_Clock;
using test::Fake_Gateway;
using test::Shown_Message;
// A reply value for a request the fake gateway never answers, as opposed to Fail, which is a
// client failure.
constexpr int Never = Fake_Gateway::Never;

// messages is a function of the state, because the expected error text contains the Program_Dir of
// each case's own temporary folder.
struct Flow_Case {
    const char* name;
    std::vector<int> replies;
    std::int64_t updater_runs_ms; // negative: outlives the wait
    const char* start_error;      // not empty: the updater cannot be started
    Update_Outcome outcome;
    bool job_written; // and the shared values taken over
    std::vector<Shown_Message> (*messages)(const Shared_State&);
};

TEST(Run_Ethernet_Update, Outcomes) {
    const Flow_Case cases[] = {
        {"gateway answers, updater ends",
         {1, 1},
         2000,
         "",
         Update_Outcome::Updater_Ended,
         true,
         [](const Shared_State&) { return std::vector<Shown_Message>{}; }},
        {"gateway answers, updater outlives the wait",
         {1, 1},
         -1,
         "",
         Update_Outcome::Updater_Still_Running,
         true,
         [](const Shared_State&) { return std::vector<Shown_Message>{}; }},
        {"gateway answers, updater missing",
         {1, 1},
         0,
         "No such file or directory",
         Update_Outcome::Updater_Not_Started,
         true,
         [](const Shared_State& s) {
             return std::vector<Shown_Message>{{"error", "Error!!! The update program cannot be started: " +
                                                             s.Program_Dir + "/Ethernet_Update.exe"}};
         }},
        {"no answer",
         {},
         0,
         "",
         Update_Outcome::Device_Not_Found,
         false,
         [](const Shared_State&) {
             return std::vector<Shown_Message>{{"warning", "Device Not Found!"}};
         }},
        {"client failure",
         {Fake_Gateway::Fail},
         0,
         "",
         Update_Outcome::Address_Unusable,
         false,
         [](const Shared_State&) {
             return std::vector<Shown_Message>{{"error", "Error!!! Check the Ip Address"}};
         }},
        {"client failure after a request without answer",
         {Never, Fake_Gateway::Fail},
         0,
         "",
         Update_Outcome::Device_Not_Found,
         false,
         [](const Shared_State&) {
             return std::vector<Shown_Message>{{"warning", "Device Not Found!"}};
         }},
    };
    // Each case gets a fresh temporary program folder, state, clock and fakes, so no job file or
    // deployment record carries over.
    for (const Flow_Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::Temp_Dir dir;
        Shared_State state;
        Fill_Default_Texts(state);
        state.Program_Dir = dir.str();
        // Called after Program_Dir is set; the Projects_Dir and Master_Dir used below are read
        // from the state after this call.
        Set_Program_Folders(state);
        state.Active_Project_Dir = Join_Path(state.Projects_Dir, "Plant");
        Fake_Clock clock;
        Fake_Gateway gateway(clock, c.replies);
        test::Counting_Pump events(clock);
        test::Fake_Starter starter(clock, c.updater_runs_ms);
        starter.start_error = c.start_error;
        test::Fake_Message_Box messages;
        Update_Ports ports{gateway, clock, events, starter, nullptr, messages, {}};

        // The address keeps its leading zeros as text, and the test expects them unchanged in the
        // state and in the job file. The third value turns up as Update_Read_Back and as the
        // record's read_back.
        const Update_Outcome outcome = Run_Ethernet_Update(state, {"127.0.9.007", 2, false}, ports);
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(messages.shown, c.messages(state));
        EXPECT_EQ(File_Exists(dir / "Ethernet_Update.xml"), c.job_written);
        EXPECT_EQ(state.Device_IP_Address, c.job_written ? "127.0.9.007" : "192.168.2.205");
        EXPECT_EQ(state.Update_Option_Index, c.job_written ? 2 : 0);
        EXPECT_EQ(state.Update_Read_Back, !c.job_written);
        if (c.job_written) {
            ASSERT_EQ(starter.started.size(), 1u);
            EXPECT_EQ(starter.started[0].program, dir.str() + "/Ethernet_Update.exe");
            EXPECT_TRUE(starter.started[0].arguments.empty());
            EXPECT_NE(test::Read_Text(dir / "Ethernet_Update.xml").find("<IP_Address_Dev>127.0.9.007<"),
                      std::string::npos);
        } else {
            EXPECT_TRUE(starter.started.empty());
        }
        // What went to the gateway is recorded once the updater has it, and only then.
        const bool handed =
            c.outcome == Update_Outcome::Updater_Ended || c.outcome == Update_Outcome::Updater_Still_Running;
        const std::optional<Deployment_Record> record =
            Last_Deployment(state.Active_Project_Dir, "127.0.9.007");
        EXPECT_EQ(record.has_value(), handed);
        if (record) {
            EXPECT_EQ(record->option_index, 2);
            EXPECT_FALSE(record->read_back);
            // The record's folder holds a copy of the job file, identical to the one the updater
            // was given.
            EXPECT_EQ(test::Read_Text(std::filesystem::path(record->folder) / "Ethernet_Update.xml"),
                      test::Read_Text(dir / "Ethernet_Update.xml"));
        }
    }
}

TEST(Run_Ethernet_Update, A_Record_That_Cannot_Be_Written_Is_Told_After_The_Update) {
    test::Temp_Dir dir;
    Shared_State state;
    Fill_Default_Texts(state);
    state.Program_Dir = dir.str();
    Set_Program_Folders(state);
    state.Active_Project_Dir = Join_Path(state.Projects_Dir, "Plant");
    std::filesystem::create_directories(state.Active_Project_Dir);
    // A plain file named deployments stands where the record folder would go, so the record cannot
    // be written.
    test::Write_Text(std::filesystem::path(state.Active_Project_Dir) / "deployments", "not a folder");
    Fake_Clock clock;
    Fake_Gateway gateway(clock, {1, 1});
    test::Counting_Pump events(clock);
    test::Fake_Starter starter(clock, 10);
    test::Fake_Message_Box messages;
    Update_Ports ports{gateway, clock, events, starter, nullptr, messages, {}};
    // The update still ends normally: one warning starting with text 2001 is shown, and the
    // updater was started once.
    EXPECT_EQ(Run_Ethernet_Update(state, {"127.0.0.1", 0, true}, ports), Update_Outcome::Updater_Ended);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, "warning");
    EXPECT_TRUE(messages.shown[0].text.starts_with(state.Text(2001))) << messages.shown[0].text;
    EXPECT_EQ(starter.started.size(), 1u);
}

// Configuration_Only never asks. With firmware in the update, a missing file raises one question:
// answering no stops the update, and yes goes on.
TEST(Run_Ethernet_Update, A_Missing_Firmware_File_Is_Asked_About_Before_The_Updater_Starts) {
    const struct {
        const char* name;
        int option;
        bool firmware_there;
        std::deque<bool> answers;
        bool asked;
        Update_Outcome outcome;
    } cases[] = {
        {"firmware there", Firmware_And_Configuration, true, {}, false, Update_Outcome::Updater_Ended},
        {"missing, stop",
         Firmware_And_Configuration,
         false,
         {false},
         true,
         Update_Outcome::Stopped_No_Firmware},
        {"missing, go on", Firmware_And_Configuration, false, {true}, true, Update_Outcome::Updater_Ended},
        {"missing, firmware only, stop",
         Firmware_Only,
         false,
         {false},
         true,
         Update_Outcome::Stopped_No_Firmware},
        {"missing, configuration only", Configuration_Only, false, {}, false, Update_Outcome::Updater_Ended},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::Temp_Dir dir;
        Shared_State state;
        Fill_Default_Texts(state);
        state.Program_Dir = dir.str();
        Set_Program_Folders(state);
        state.Active_Project_Dir = Join_Path(state.Projects_Dir, "Plant");
        std::filesystem::create_directories(state.Master_Dir);
        const std::string firmware = Join_Path(state.Master_Dir, Firmware_File_Name);
        if (c.firmware_there) test::Write_Text(firmware, "firmware");
        // An old job file is put in place first, so a stop can be seen to leave it untouched.
        test::Write_Text(dir / "Ethernet_Update.xml", "<job before/>");
        Fake_Clock clock;
        Fake_Gateway gateway(clock, {1, 1});
        test::Counting_Pump events(clock);
        test::Fake_Starter starter(clock, 10);
        test::Fake_Message_Box messages;
        // The fake message box answers questions from this queue in order.
        messages.answers = c.answers;
        Update_Ports ports{gateway, clock, events, starter, nullptr, messages, {}};
        Update_Choice choice{"127.0.0.1", c.option, true};
        // Set on its own after the brace form, which leaves the question off.
        choice.ask_missing_firmware = true;
        EXPECT_EQ(Run_Ethernet_Update(state, choice, ports), c.outcome);
        // The question is text 3001 filled with the full firmware path under Master_Dir.
        const std::vector<Shown_Message> question{{"question", Fill_Text(state.Text(3001), {firmware})}};
        EXPECT_EQ(messages.shown, c.asked ? question : std::vector<Shown_Message>{});
        const bool stopped = c.outcome == Update_Outcome::Stopped_No_Firmware;
        EXPECT_EQ(starter.started.empty(), stopped);
        // Stopped: the old job file stays as it was and nothing is recorded.
        EXPECT_EQ(test::Read_Text(dir / "Ethernet_Update.xml") == "<job before/>", stopped);
        EXPECT_EQ(Last_Deployment(state.Active_Project_Dir, "127.0.0.1").has_value(), !stopped);
    }
}

// Without the dialog's question (the fleet's updates) the update goes on as before.
TEST(Run_Ethernet_Update, Only_The_Dialog_Asks_About_The_Firmware) {
    test::Temp_Dir dir;
    Shared_State state;
    Fill_Default_Texts(state);
    state.Program_Dir = dir.str();
    Set_Program_Folders(state);
    state.Active_Project_Dir = Join_Path(state.Projects_Dir, "Plant");
    Fake_Clock clock;
    Fake_Gateway gateway(clock, {1, 1});
    test::Counting_Pump events(clock);
    test::Fake_Starter starter(clock, 10);
    test::Fake_Message_Box messages;
    Update_Ports ports{gateway, clock, events, starter, nullptr, messages, {}};
    EXPECT_EQ(Run_Ethernet_Update(state, {"127.0.0.1", Firmware_And_Configuration, true}, ports),
              Update_Outcome::Updater_Ended);
    EXPECT_TRUE(messages.shown.empty());
    const std::optional<Deployment_Record> record = Last_Deployment(state.Active_Project_Dir, "127.0.0.1");
    ASSERT_TRUE(record.has_value());
    // Master_Dir was never filled here, so the record notes the missing firmware even though
    // nobody was asked.
    EXPECT_TRUE(record->firmware_missing);
}

// The fake gateway's clock, but the updater's wait also passes in real time for a real process.
class Sleeping_Clock : public Fake_Clock {
public:
    // Advances the fake time and also sleeps for real, so a real child process gets wall-clock
    // time for each step of the wait.
    void Sleep_Us(std::int64_t us) override {
        Fake_Clock::Sleep_Us(us);
        std::this_thread::sleep_for(std::chrono::microseconds(us));
    }
};

// PATH as a test sets it, back as it was afterwards.
class Path_Setting {
public:
    // Keeps the old PATH if there was one; the copy operations are deleted, so the restore happens
    // exactly once.
    explicit Path_Setting(const std::string& path) {
        if (const char* old = std::getenv("PATH")) saved = old;
        ::setenv("PATH", path.c_str(), 1);
    }
    ~Path_Setting() {
        if (saved)
            ::setenv("PATH", saved->c_str(), 1);
        else
            ::unsetenv("PATH");
    }
    Path_Setting(const Path_Setting&) = delete;
    Path_Setting& operator=(const Path_Setting&) = delete;

private:
    // Empty when PATH was unset at construction, in which case the destructor unsets it again.
    std::optional<std::string> saved;
};

// The updater users put beside the program is a Windows program. A fake wine on the PATH writes
// its working folder and its arguments down; no real updater is ever started.
TEST(Run_Ethernet_Update, A_Windows_Updater_Runs_Through_Wine) {
    const struct {
        const char* name;
        std::string updater; // the file's first bytes
        bool executable;
        bool wine_on_path;
        Update_Outcome outcome;
        bool through_wine;
        bool names_wine; // the message says that wine is missing
    } cases[] = {
        {"Windows program, wine on the PATH", "MZ\x90\x03PE", false, true, Update_Outcome::Updater_Ended,
         true, false},
        {"marked executable: Exec format error", "MZ\x90\x03PE", true, true, Update_Outcome::Updater_Ended,
         true, false},
        {"no wine", "MZ\x90\x03PE", false, false, Update_Outcome::Updater_Not_Started, false, true},
        {"not a Windows program: wine does not get it", "just text\n", true, true,
         Update_Outcome::Updater_Not_Started, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::Temp_Dir dir;
        const std::filesystem::path bin = dir / "bin";
        const std::filesystem::path log = dir / "wine.log";
        std::filesystem::create_directory(bin);
        if (c.wine_on_path) {
            // The fake wine logs its resolved working folder, its argument count and each argument
            // on its own line.
            test::Write_Text(
                bin / "wine",
                "#!/bin/sh\n{ pwd -P; echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > '" +
                    log.string() + "'\n");
            // owner_all makes the script executable, so the starter can find and run it through
            // the PATH.
            std::filesystem::permissions(bin / "wine", std::filesystem::perms::owner_all);
        }
        // The fake bin comes first, and the system folders stay on the PATH so /bin/sh can still
        // run the script.
        const Path_Setting path(bin.string() + ":/usr/bin:/bin");

        Shared_State state;
        Fill_Default_Texts(state);
        state.Program_Dir = (dir / "Program Folder").string(); // a blank: the path stays one argument
        std::filesystem::create_directory(state.Program_Dir);
        Set_Program_Folders(state);
        state.Active_Project_Dir = Join_Path(state.Projects_Dir, "Plant");
        const std::string updater = state.Program_Dir + "/Ethernet_Update.exe";
        test::Write_Text(updater, c.updater);
        if (c.executable) std::filesystem::permissions(updater, std::filesystem::perms::owner_all);

        Sleeping_Clock clock;
        Fake_Gateway gateway(clock, {1, 1});
        test::Counting_Pump events(clock);
        Posix_Program_Starter starter;
        test::Fake_Message_Box messages;
        // The real Posix_Program_Starter runs here; only the gateway and the message box stay
        // fake.
        Update_Ports ports{gateway, clock, events, starter, nullptr, messages, {10000, 10}};

        EXPECT_EQ(Run_Ethernet_Update(state, {"127.0.0.1", 2, true}, ports), c.outcome);
        EXPECT_TRUE(File_Exists(dir / "Program Folder" / "Ethernet_Update.xml"));
        if (c.through_wine) {
            EXPECT_TRUE(messages.shown.empty());
            // Wine ran in the test's current folder and got exactly one argument, the updater
            // path, which stays whole despite the blank.
            EXPECT_EQ(test::Read_Text(log),
                      std::filesystem::current_path().string() + "\n1\n" + updater + "\n");
        } else {
            EXPECT_FALSE(std::filesystem::exists(log));
            // Without wine on the PATH the error adds the install hint. A file that is not a
            // Windows program gets the bare error and never reaches wine.
            const std::string expected = "Error!!! The update program cannot be started: " + updater +
                                         (c.names_wine ? "\nIt is a Windows program and needs wine to run on "
                                                         "this system: install the Debian package \"wine\"."
                                                       : "");
            EXPECT_EQ(messages.shown, (std::vector<Shown_Message>{{"error", expected}}));
        }
    }
}

TEST(Run_Ethernet_Update, A_Job_That_Cannot_Be_Saved_Starts_No_Updater) {
    test::Temp_Dir dir;
    Shared_State state;
    Fill_Default_Texts(state);
    // The program folder does not exist, so the job file cannot be written.
    state.Program_Dir = (dir / "gone").string();
    Fake_Clock clock;
    Fake_Gateway gateway(clock, {1, 1});
    test::Counting_Pump events(clock);
    test::Fake_Starter starter(clock, 0);
    test::Fake_Message_Box messages;
    Update_Ports ports{gateway, clock, events, starter, nullptr, messages, {}};
    EXPECT_EQ(Run_Ethernet_Update(state, {"127.0.0.1", 0, true}, ports), Update_Outcome::Job_Not_Saved);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, "error");
    // The error names the job path and a reason in parentheses, and no updater is started.
    EXPECT_TRUE(messages.shown[0].text.starts_with("Error!!! The file cannot be saved: " + state.Program_Dir +
                                                   "/Ethernet_Update.xml ("));
    EXPECT_TRUE(starter.started.empty());
}

} // namespace
} // namespace cfr
