// The configuration folder's lock and the open marker: who waits, who is named, what a dead
// holder leaves behind.

#include "core/app/folder_lock.h"
#include "core/app/identity.h"
#include "core/app/open_marker.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

namespace cfr {
namespace {

using namespace std::chrono_literals;

// Another program holding the folder's lock: a child process that takes it and keeps it until it
// is told to go or is killed.
class Holder_Process {
public:
    explicit Holder_Process(const std::string& dir) {
        int ready[2];
        int go[2];
        if (::pipe(ready) != 0 || ::pipe(go) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            ::close(go[1]);
            const Folder_Lock lock = Lock_Folder(dir);
            const char held = lock.Held() ? 'y' : 'n';
            if (::write(ready[1], &held, 1) != 1) ::_exit(2);
            char ignored = 0;
            while (::read(go[0], &ignored, 1) < 0 && errno == EINTR) {
            }
            ::_exit(0); // the lock goes with the process
        }
        ::close(ready[1]);
        ::close(go[0]);
        go_fd = go[1];
        char held = 0;
        took = pid > 0 && ::read(ready[0], &held, 1) == 1 && held == 'y';
        ::close(ready[0]);
    }
    ~Holder_Process() {
        Kill();
        if (go_fd >= 0) ::close(go_fd);
    }
    void Let_Go() {
        if (go_fd >= 0) ::close(go_fd);
        go_fd = -1;
        Reap();
    }
    void Kill() {
        if (pid > 0) ::kill(pid, SIGKILL);
        Reap();
    }
    pid_t pid = -1;
    bool took = false;

private:
    void Reap() {
        if (pid > 0) ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
    int go_fd = -1;
};

struct Recording_Wait : Folder_Lock_Wait {
    void Waiting(const std::optional<Folder_Holder>& holder) override { told.push_back(holder); }
    bool Stop_Requested() override { return stop && stop(); }
    std::vector<std::optional<Folder_Holder>> told;
    std::function<bool()> stop;
};

TEST(Folder_Lock, A_Wait_Names_The_Holder_After_A_Moment_And_Can_Be_Stopped) {
    const test::Temp_Dir dir;
    Holder_Process other(dir.str());
    ASSERT_TRUE(other.took);
    Recording_Wait wait;
    wait.stop = [&] { return !wait.told.empty(); }; // the user cancels once told who holds it
    const auto started = std::chrono::steady_clock::now();
    const Folder_Lock lock = Lock_Folder(dir.str(), &wait, 100ms);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 100ms); // nothing said before the moment
    EXPECT_FALSE(lock.Held());
    EXPECT_TRUE(lock.cancelled);
    EXPECT_TRUE(lock.error.empty());
    ASSERT_EQ(wait.told.size(), 1u);
    ASSERT_TRUE(wait.told[0].has_value());
    EXPECT_EQ(wait.told[0]->pid, other.pid);
    EXPECT_EQ(wait.told[0]->user, Current_Who().user);
    EXPECT_EQ(wait.told[0]->host, Current_Who().host);
    EXPECT_FALSE(wait.told[0]->since.empty());
    EXPECT_NE(Why_Not_Locked(lock, dir.str()).find("cancelled"), std::string::npos);
    // A try does not wait, and is no error.
    const Folder_Lock tried = Try_Lock_Folder(dir.str());
    EXPECT_FALSE(tried.Held());
    EXPECT_TRUE(tried.error.empty());
}

// Whether the holder ends its save or dies in it, the waiting program gets the lock and the file
// names the new holder.
TEST(Folder_Lock, A_Released_Or_Dead_Holders_Lock_Is_Taken_Over) {
    for (const bool dies : {false, true}) {
        const test::Temp_Dir dir;
        Holder_Process other(dir.str());
        ASSERT_TRUE(other.took);
        std::thread ending([&] {
            std::this_thread::sleep_for(150ms);
            dies ? other.Kill() : other.Let_Go();
        });
        Recording_Wait wait;
        const Folder_Lock lock = Lock_Folder(dir.str(), &wait, 20ms);
        ending.join();
        EXPECT_TRUE(lock.Held()) << (dies ? "killed" : "let go") << ": " << lock.error;
        EXPECT_FALSE(wait.told.empty());
        const std::optional<Folder_Holder> holder = Folder_Lock_Holder(dir.str());
        ASSERT_TRUE(holder.has_value());
        EXPECT_EQ(holder->pid, static_cast<long long>(::getpid()));
    }
}

TEST(Folder_Lock, The_Holding_Thread_Takes_It_Again_Other_Threads_Wait) {
    const test::Temp_Dir dir;
    {
        Folder_Lock outer = Lock_Folder(dir.str());
        ASSERT_TRUE(outer.Held()) << outer.error;
        {
            const Folder_Lock inner = Lock_Folder(dir.str()); // a save recording its history
            EXPECT_TRUE(inner.Held());
        }
        bool other_thread_got_it = true;
        std::thread([&] { other_thread_got_it = Try_Lock_Folder(dir.str()).Held(); }).join();
        EXPECT_FALSE(other_thread_got_it); // the inner release did not let go of the outer lock

        // Taken on a worker and handed to this thread: inner takes here do not wait.
        outer.Release();
        Folder_Lock handed;
        std::thread([&] { handed = Lock_Folder(dir.str()); }).join();
        ASSERT_TRUE(handed.Held());
        handed.Belongs_To_This_Thread();
        EXPECT_TRUE(Try_Lock_Folder(dir.str()).Held());
    }
    EXPECT_TRUE(Try_Lock_Folder(dir.str()).Held()); // all let go
}

TEST(Folder_Lock, A_Folder_That_Is_Not_There_Is_Named) {
    const test::Temp_Dir dir;
    const Folder_Lock lock = Lock_Folder((dir / "gone").string());
    EXPECT_FALSE(lock.Held());
    EXPECT_FALSE(lock.cancelled);
    EXPECT_NE(lock.error.find("gone"), std::string::npos) << lock.error;
}

TEST(Folder_Holder, Text_Reads_Back_And_Nonsense_Names_Nobody) {
    const Folder_Holder anna{"anna", "plc-pc-3", 4711, "2026-12-13T11:30:05Z"};
    EXPECT_EQ(Holder_From_Text(Holder_Text(anna)), anna);
    EXPECT_EQ(Holder_Description(anna), "anna on plc-pc-3 (process 4711) since 2026-12-13T11:30:05Z");
    const struct {
        const char* text;
        bool names_someone;
        long long pid;
    } cases[] = {
        {"", false, 0},
        {"garbage without equals\n", false, 0},
        {"user=bo\nhost=h\npid=12x\n", true, 0},              // a pid that is not a number is left out
        {"user=bo\r\nhost=h\npid=99999999999999\n", true, 0}, // so is one too long for a process
        {"host=h\npid=7\nsince=t\n", true, 7},
    };
    for (const auto& each : cases) {
        const std::optional<Folder_Holder> holder = Holder_From_Text(each.text);
        EXPECT_EQ(holder.has_value(), each.names_someone) << each.text;
        if (holder) {
            EXPECT_EQ(holder->pid, each.pid) << each.text;
        }
    }
}

pid_t Ended_Process() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST(Open_Marker, Names_Another_Live_Configurator_Only) {
    const std::string host = Current_Who().host;
    const struct {
        const char* name;
        Folder_Holder holder;
        bool shown;
    } cases[] = {
        {"this process", {"me", host, ::getpid(), "t"}, false},
        {"another process here", {"bo", host, ::getppid(), "t"}, true},
        {"a process here that ended", {"bo", host, Ended_Process(), "t"}, false},
        {"a process on another host", {"bo", host + "-other", Ended_Process(), "t"}, true},
    };
    for (const auto& each : cases) {
        const test::Temp_Dir dir;
        test::Write_Text(dir / Open_Marker_File_Name, Holder_Text(each.holder));
        const std::optional<Folder_Holder> other = Other_Opener(dir.str());
        EXPECT_EQ(other.has_value(), each.shown) << each.name;
        if (other) {
            EXPECT_EQ(*other, each.holder) << each.name;
        }
    }
}

TEST(Open_Marker, Marks_And_Removes_Only_Its_Own) {
    const test::Temp_Dir dir;
    EXPECT_FALSE(Other_Opener(dir.str()));
    ASSERT_TRUE(Mark_Open(dir.str()).ok);
    const std::string mine = test::Read_Text(dir / Open_Marker_File_Name);
    EXPECT_EQ(Holder_From_Text(mine)->pid, static_cast<long long>(::getpid()));
    EXPECT_FALSE(Other_Opener(dir.str())); // its own marker is no other configurator
    Unmark_Open(dir.str());
    EXPECT_FALSE(std::filesystem::exists(dir / Open_Marker_File_Name));

    const Folder_Holder other{"bo", Current_Who().host + "-other", 1, "t"};
    test::Write_Text(dir / Open_Marker_File_Name, Holder_Text(other));
    Unmark_Open(dir.str()); // another's marker stays
    EXPECT_EQ(Other_Opener(dir.str()), other);
}

} // namespace
} // namespace cfr
