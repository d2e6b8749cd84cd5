#include "app/file_util.h"
#include "lang/text_table.h"
#include "test_support.h"
#include "update/device_update.h"
#include "update_fakes.h"

#include <gtest/gtest.h>

namespace cfr {
namespace {

using test::Fake_Clock;
using test::Fake_Gateway;
using test::Shown_Message;
constexpr int Never = Fake_Gateway::Never;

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
    for (const Flow_Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::Temp_Dir dir;
        Shared_State state;
        Fill_Default_Texts(state);
        state.Program_Dir = dir.str();
        Set_Program_Folders(state);
        state.Active_Project_Dir = Join_Path(state.Projects_Dir, "Plant");
        Fake_Clock clock;
        Fake_Gateway gateway(clock, c.replies);
        test::Counting_Pump events(clock);
        test::Fake_Starter starter(clock, c.updater_runs_ms);
        starter.start_error = c.start_error;
        test::Fake_Message_Box messages;
        Update_Ports ports{gateway, clock, events, starter, nullptr, messages, {}};

        const Update_Outcome outcome = Run_Ethernet_Update(state, {"10.0.0.007", 2, false}, ports);
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(messages.shown, c.messages(state));
        EXPECT_EQ(File_Exists(dir / "Ethernet_Update.xml"), c.job_written);
        EXPECT_EQ(state.Device_IP_Address, c.job_written ? "10.0.0.007" : "192.168.2.205");
        EXPECT_EQ(state.Update_Option_Index, c.job_written ? 2 : 0);
        EXPECT_EQ(state.Update_Read_Back, !c.job_written);
        if (c.job_written) {
            ASSERT_EQ(starter.started.size(), 1u);
            EXPECT_EQ(starter.started[0].program, dir.str() + "/Ethernet_Update.exe");
            EXPECT_TRUE(starter.started[0].arguments.empty());
            EXPECT_NE(test::Read_Text(dir / "Ethernet_Update.xml").find("<IP_Address_Dev>10.0.0.007<"),
                      std::string::npos);
        } else {
            EXPECT_TRUE(starter.started.empty());
        }
    }
}

TEST(Run_Ethernet_Update, A_Job_That_Cannot_Be_Saved_Starts_No_Updater) {
    test::Temp_Dir dir;
    Shared_State state;
    Fill_Default_Texts(state);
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
    EXPECT_TRUE(messages.shown[0].text.starts_with("Error!!! The file cannot be saved: " + state.Program_Dir +
                                                   "/Ethernet_Update.xml ("));
    EXPECT_TRUE(starter.started.empty());
}

} // namespace
} // namespace cfr
