/*
 * Checks Start_Program, which starts the updater through a Program_Starter, polls until it ends or
 * a limit passes, and returns Ended, Still_Running or Not_Started with the process id or start
 * error. The observer hears Wait_Begins, Waiting with elapsed milliseconds, and Wait_Ends. Tests
 * with Fake_Starter and Fake_Clock pin the default step of 10 ms and limit of 150 s, which the
 * optional last argument {limit ms, step ms} replaces. Tests with Posix_Program_Starter start
 * small shell scripts and read /proc to check that ended processes are collected, not left as
 * zombies.
 */
#include "core/update/program_start.h"
#include "test_support.h"
#include "update_fakes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

namespace cfr {
namespace {

using test::Fake_Clock;
using test::Fake_Starter;

class Recording_Observer : public Wait_Observer {
public:
    // The begin and end events go in one list so their order and count can be compared; elapsed
    // values go in another.
    void Wait_Begins() override { events.push_back("begins"); }
    void Waiting(std::int64_t elapsed_ms) override { elapsed.push_back(elapsed_ms); }
    void Wait_Ends() override { events.push_back("ends"); }
    std::vector<std::string> events;
    std::vector<std::int64_t> elapsed;
};

TEST(Start_Program, Returns_Within_One_Step_Of_The_End) {
    // Run lengths cover ending at once, after a partial step, and 1 ms under the 150 s limit.
    for (const std::int64_t runs_ms : {0, 1, 35, 149999}) {
        SCOPED_TRACE(runs_ms);
        Fake_Clock clock;
        Fake_Starter starter(clock, runs_ms);
        Recording_Observer observer;
        const Program_Run run = Start_Program("/opt/updater", "", false, starter, clock, &observer);
        EXPECT_EQ(run.status, Program_Status::Ended);
        EXPECT_GE(clock.now_us, starter.End_Us());
        // Ending is noticed within one 10 ms step, and only 10 ms sleeps are used.
        EXPECT_LE(clock.now_us - starter.End_Us(), 10'000);
        // A program that ended is not handed over as still running.
        EXPECT_TRUE(starter.left_running.empty());
        EXPECT_EQ(observer.events, (std::vector<std::string>{"begins", "ends"}));
        for (const std::int64_t sleep : clock.sleeps) EXPECT_EQ(sleep, 10'000);
    }
}

TEST(Start_Program, Gives_Up_At_The_Limit_And_Leaves_The_Program_Running) {
    Fake_Clock clock;
    const std::int64_t start_us = clock.now_us;
    // -1 makes the fake program never end.
    Fake_Starter starter(clock, -1);
    Recording_Observer observer;
    const Program_Run run = Start_Program("/opt/updater", "", false, starter, clock, &observer);
    EXPECT_EQ(run.status, Program_Status::Still_Running);
    EXPECT_EQ(clock.now_us - start_us, 150'000'000);
    // Only the fake's process id 4242 is left running, handed over once.
    EXPECT_EQ(starter.left_running, std::vector<std::int64_t>{4242});
    ASSERT_FALSE(observer.elapsed.empty());
    // The last Waiting report equals the limit in milliseconds.
    EXPECT_EQ(observer.elapsed.back(), 150000);
    EXPECT_EQ(observer.events, (std::vector<std::string>{"begins", "ends"}));
}

TEST(Start_Program, Limit_And_Step_Can_Be_Shortened) {
    Fake_Clock clock;
    const std::int64_t start_us = clock.now_us;
    Fake_Starter starter(clock, -1);
    const Program_Run run = Start_Program("/opt/updater", "", false, starter, clock, nullptr, {300, 100});
    EXPECT_EQ(run.status, Program_Status::Still_Running);
    EXPECT_EQ(clock.now_us - start_us, 300'000);
    // Three 100 ms sleeps reach the 300 ms limit; no further sleep follows.
    EXPECT_EQ(clock.sleeps, (std::vector<std::int64_t>{100'000, 100'000, 100'000}));
}

TEST(Start_Program, A_Program_That_Cannot_Start_Is_Not_Waited_For) {
    Fake_Clock clock;
    Fake_Starter starter(clock, 0);
    starter.start_error = "No such file or directory";
    Recording_Observer observer;
    const Program_Run run = Start_Program("/opt/updater", "", false, starter, clock, &observer);
    EXPECT_EQ(run.status, Program_Status::Not_Started);
    EXPECT_EQ(run.error, "No such file or directory");
    EXPECT_TRUE(clock.sleeps.empty());
    // A start error skips the wait entirely: no sleep and no observer call.
    EXPECT_TRUE(observer.events.empty());
}

TEST(Start_Program, Parameter_Words_Become_Arguments) {
    // The parameter is split on runs of spaces; an empty or blank parameter gives no arguments at
    // all.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"", {}},
        {"   ", {}},
        {"-a", {"-a"}},
        {" -a  job.xml ", {"-a", "job.xml"}},
    };
    for (const auto& [parameter, arguments] : cases) {
        Fake_Clock clock;
        Fake_Starter starter(clock, 0);
        Start_Program("/opt/updater", parameter, false, starter, clock, nullptr);
        ASSERT_EQ(starter.started.size(), 1u);
        EXPECT_EQ(starter.started[0].program, "/opt/updater");
        EXPECT_EQ(starter.started[0].arguments, arguments) << '"' << parameter << '"';
    }
}

// Real processes: small shell scripts as the updater.

std::filesystem::path Write_Script(const test::Temp_Dir& dir, const std::string& name,
                                   const std::string& body) {
    const std::filesystem::path path = dir / name;
    test::Write_Text(path, "#!/bin/sh\n" + body);
    // owner_all sets read, write and execute for the owner so the script can be run.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

// 'Z' for a zombie, '\0' once the process is gone (collected).
char Process_State(std::int64_t pid) {
    // The file of a collected process cannot be opened, so text stays empty.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The state follows the command name in parentheses; rfind finds the last ')' since the name
    // itself may contain one, and paren + 2 skips ") ".
    const std::size_t paren = text.rfind(')');
    return paren == std::string::npos || paren + 2 >= text.size() ? '\0' : text[paren + 2];
}

// Looks only: a waitpid here would collect the zombie it is meant to find.
bool Is_Collected(std::int64_t pid) {
    return Process_State(pid) == '\0';
}

TEST(Start_Program_Real, A_Program_That_Ends_At_Once_Is_Collected) {
    test::Temp_Dir dir;
    const auto out = dir / "out.txt";
    // The updater gets no arguments and the configurator's current folder.
    const auto script =
        Write_Script(dir, "Ethernet_Update.exe", "echo \"$# $PWD\" > '" + out.string() + "'\n");
    Posix_Program_Starter starter;
    Steady_Clock clock;
    const auto before = std::chrono::steady_clock::now();
    const Program_Run run = Start_Program(script.string(), "", false, starter, clock, nullptr);
    const auto waited = std::chrono::steady_clock::now() - before;
    EXPECT_EQ(run.status, Program_Status::Ended);
    // Ended means the process was already collected by Start_Program.
    EXPECT_TRUE(Is_Collected(run.id));
    EXPECT_EQ(test::Read_Text(out), "0 " + std::filesystem::current_path().string() + "\n");
    EXPECT_LT(waited, std::chrono::seconds(5)); // a loose bound only: far below the 150 s limit
}

TEST(Start_Program_Real, A_Program_Outliving_The_Limit_Keeps_Running_And_Is_Collected_Later) {
    test::Temp_Dir dir;
    const auto script = Write_Script(dir, "Ethernet_Update.exe", "sleep 1\n");
    Posix_Program_Starter starter;
    Steady_Clock clock;
    // A 50 ms limit with 10 ms steps ends the wait long before the script's 1 s sleep.
    const Program_Run run = Start_Program(script.string(), "", false, starter, clock, nullptr, {50, 10});
    ASSERT_EQ(run.status, Program_Status::Still_Running);
    const char state = Process_State(run.id);
    EXPECT_NE(state, '\0');
    EXPECT_NE(state, 'Z');
    // Signal 0 only checks that the process still exists.
    EXPECT_EQ(::kill(static_cast<pid_t>(run.id), 0), 0);

    // Nothing here waits on the process, so it vanishing within 10 s shows it is collected later
    // without the caller's help.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Is_Collected(run.id) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(Is_Collected(run.id)) << "state " << Process_State(run.id);
}

TEST(Start_Program_Real, Unstartable_Files_Are_Reported) {
    test::Temp_Dir dir;
    // Written without an execute bit.
    test::Write_Text(dir / "not_executable", "#!/bin/sh\n");
    // Executable below but not a script or binary the system can run.
    test::Write_Text(dir / "no_program", "just text\n");
    std::filesystem::permissions(dir / "no_program", std::filesystem::perms::owner_all);
    std::filesystem::create_directory(dir / "folder");
    for (const char* name : {"missing", "not_executable", "no_program", "folder"}) {
        SCOPED_TRACE(name);
        Posix_Program_Starter starter;
        Steady_Clock clock;
        const Program_Run run = Start_Program((dir / name).string(), "", false, starter, clock, nullptr);
        EXPECT_EQ(run.status, Program_Status::Not_Started);
        EXPECT_FALSE(run.error.empty());
    }
}

} // namespace
} // namespace cfr
