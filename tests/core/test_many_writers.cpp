// Many writers into one configuration folder: two cfr117-cli import at once while a reader looks
// at the file, and saves that meet a read-only folder, a full disk or a history that is a folder.

#include "core/app/file_util.h"
#include "core/app/folder_lock.h"
#include "core/app/identity.h"
#include "core/history/history.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <sys/mount.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <iostream>
#include <set>
#include <thread>

namespace cfr {
namespace {

namespace fs = std::filesystem;
using test::Run_Cli;
using test::Run_Program;
using test::Temp_Dir;

// A list of `rows` variables whose names carry `tag`, as a spreadsheet file for import.
std::string Vars_Csv(const std::string& tag, int rows) {
    std::string csv = "Enable,Type,Position,Length,Name,ReadWrite,Mnemonic\n";
    for (int row = 0; row < rows; ++row)
        csv +=
            "Y,Int32," + std::to_string(row * 4) + ",4," + tag + "_" + std::to_string(row) + ",Read Only,\n";
    return csv;
}

// The temporary files a folder holds (a save that failed or died leaves none behind).
std::vector<std::string> Temporaries_In(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().extension() == ".tmp") found.push_back(entry.path().string());
    return found;
}

TEST(Many_Writers, Two_Imports_At_Once_Lose_Nothing_And_Record_Every_Save_Once) {
    constexpr int Imports = 100;
    const Temp_Dir dir;
    const Temp_Dir sheets;
    const std::string file = (dir / "OPC_UA_Server.xml").string();
    test::Write_Text(sheets / "first.csv", Vars_Csv("first", 3));
    ASSERT_EQ(Run_Cli({"import", dir.str(), "opcua", (sheets / "first.csv").string()}).exit_code, 0);
    ASSERT_EQ(Read_History(dir.str()).entries.size(), 1u); // the history starts
    // Every import brings a list of its own, so every save is a change to record.
    for (const char* writer : {"a", "b"})
        for (int i = 0; i < Imports; ++i)
            test::Write_Text(sheets / (std::string(writer) + std::to_string(i) + ".csv"),
                             Vars_Csv(writer + std::to_string(i), 3 + i % 5));

    std::atomic<int> running{2};
    test::Run_Result runs[2];
    std::thread writers[2];
    for (int w = 0; w < 2; ++w)
        writers[w] = std::thread([&, w] {
            const std::string name = w ? "b" : "a";
            const std::string script = "for i in $(seq 0 " + std::to_string(Imports - 1) + "); do \"" +
                                       CFR117_CLI_PATH + "\" import \"" + dir.str() + "\" opcua \"" +
                                       sheets.str() + "/" + name + "$i.csv\" >/dev/null || echo \"failed " +
                                       name + "$i\"; done";
            runs[w] = Run_Program("/bin/sh", {"-c", script});
            --running;
        });
    int samples = 0;
    std::vector<std::string> torn;
    while (running > 0) {
        std::string error;
        const std::optional<std::string> bytes = Read_File(file, &error);
        ++samples;
        pugi::xml_document document;
        if (!bytes)
            torn.push_back("unreadable: " + error);
        else if (!document.load_buffer(bytes->data(), bytes->size()) ||
                 std::string_view(document.first_child().name()) != "OPC_UA_Server")
            torn.push_back(*bytes);
    }
    for (std::thread& writer : writers) writer.join();

    for (const test::Run_Result& run : runs) {
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.out, "") << "failed saves";
        // Only the waiting line may be said; no save fails and no history goes unrecorded.
        EXPECT_EQ(run.err.find("could not"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("cannot"), std::string::npos) << run.err;
    }
    EXPECT_GT(samples, 10);
    EXPECT_TRUE(torn.empty()) << torn.size() << " torn samples of " << samples << ", first:\n"
                              << torn.front();

    const History_Read history = Read_History(dir.str());
    EXPECT_TRUE(history.problems.empty());
    ASSERT_EQ(history.entries.size(), 1u + 2 * Imports);
    std::set<std::string> recorded;
    for (std::size_t i = 0; i < history.entries.size(); ++i) {
        const History_Entry& entry = history.entries[i];
        EXPECT_EQ(entry.seq, static_cast<long long>(i + 1));
        // The first save starts the history with its own change.
        EXPECT_EQ(entry.kind, "save") << "entry " << entry.seq;
        if (i > 0) {
            EXPECT_FALSE(entry.changes.empty()) << "entry " << entry.seq;
        }
        recorded.insert(entry.files[1]);
    }
    EXPECT_EQ(recorded.size(), 1u + 2 * Imports); // each save's own bytes, once
    EXPECT_EQ(history.entries.back().files[1], Sha256_Hex(test::Read_Text(file)));
    const test::Run_Result verify = Run_Cli({"history", dir.str(), "--verify"});
    EXPECT_EQ(verify.exit_code, 0) << verify.out << verify.err;
    EXPECT_EQ(Temporaries_In(dir.path()), std::vector<std::string>{});
}

// A second import waits while another program holds the folder, says who, and saves after it.
TEST(Many_Writers, An_Import_Waits_For_The_Folder_And_Names_Its_Holder) {
    const Temp_Dir dir;
    test::Write_Text(dir / "a.csv", Vars_Csv("a", 2));
    test::Run_Result run;
    std::thread import;
    {
        Folder_Lock held = Lock_Folder(dir.str());
        ASSERT_TRUE(held.Held());
        import = std::thread([&] { run = Run_Cli({"import", dir.str(), "opcua", (dir / "a.csv").string()});
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(1800));
    EXPECT_FALSE(fs::exists(dir / "OPC_UA_Server.xml")); // nothing written while it waits
}
import.join();
EXPECT_EQ(run.exit_code, 0) << run.err;
const Who who = Current_Who();
const std::string said = "cfr117-cli import: waiting for " + dir.str() + ": in use by " + who.user + " on " +
                         who.host + " (process " + std::to_string(::getpid()) + ") since ";
EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
EXPECT_NE(run.err.find("(Ctrl+C cancels)"), std::string::npos) << run.err;
EXPECT_NE(test::Read_Text(dir / "OPC_UA_Server.xml").find("a_1"), std::string::npos);
} // namespace

// A small tmpfs mounted for the test; only root may mount, others skip.
class Small_File_System {
public:
    explicit Small_File_System(const fs::path& where) : path(where) {
        fs::create_directories(path);
        mounted = ::geteuid() == 0 && ::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=4m") == 0;
    }
    ~Small_File_System() {
        if (mounted) ::umount2(path.c_str(), MNT_DETACH);
    }
    bool Read_Only() { return ::mount("tmpfs", path.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0; }
    fs::path path;
    bool mounted = false;
};

struct Fault {
    const char* name;
    // Prepares the folder (it holds a configuration with history); false: cannot be made here.
    std::function<bool(const fs::path& dir, Small_File_System& fs)> make;
    const char* shell_prefix; // run before the import, in the same shell
    int exit_code;
    const char* said; // a part of what standard error says
    bool saved;       // the import's rows reached the file
};

TEST(Many_Writers, Faults_Are_Named_And_Keep_The_File_Whole) {
    const Fault faults[] = {
        {"history.jsonl is a folder",
         [](const fs::path& dir, Small_File_System&) {
             fs::remove(dir / "history.jsonl");
             return fs::create_directory(dir / "history.jsonl");
         },
         "", 0, "history.jsonl: Is a directory", true},
        // A full disk, as a file size limit: the write of the temporary file fails.
        {"no room for the file", [](const fs::path&, Small_File_System&) { return true; },
         "trap '' XFSZ; ulimit -f 2; ", 1, "File too large", false},
        {"read-only folder",
         [](const fs::path&, Small_File_System& fs) { return fs.mounted && fs.Read_Only(); }, "", 1,
         "Read-only file system", false},
        {"read-only folder without a lock file",
         [](const fs::path& dir, Small_File_System& fs) {
             return fs.mounted && fs::remove(dir / Folder_Lock_File_Name) && fs.Read_Only();
         },
         "", 1, "the folder cannot be locked: ", false},
    };
    for (const Fault& fault : faults) {
        const Temp_Dir root;
        Small_File_System small(root / "mnt");
        const fs::path dir = small.mounted ? small.path : root / "mnt";
        test::Write_Text(dir / "old.csv", Vars_Csv("old", 40));
        test::Write_Text(root / "new.csv", Vars_Csv("new", 40));
        ASSERT_EQ(Run_Cli({"import", dir.string(), "opcua", (dir / "old.csv").string()}).exit_code, 0);
        const std::string before = test::Read_Text(dir / "OPC_UA_Server.xml");
        const std::size_t entries = Read_History(dir.string()).entries.size();
        if (!fault.make(dir, small)) {
            std::cout << "[ SKIPPED  ] " << fault.name << ": needs a tmpfs mounted by root\n";
            continue;
        }
        const test::Run_Result run = Run_Program(
            "/bin/sh", {"-c", std::string(fault.shell_prefix) + "exec \"" + CFR117_CLI_PATH + "\" import \"" +
                                  dir.string() + "\" opcua \"" + (root / "new.csv").string() + "\""});
        EXPECT_EQ(run.exit_code, fault.exit_code) << fault.name << ": " << run.err;
        EXPECT_NE(run.err.find(fault.said), std::string::npos) << fault.name << ": " << run.err;
        const std::string after = test::Read_Text(dir / "OPC_UA_Server.xml");
        if (fault.saved) {
            EXPECT_NE(after.find("new_39"), std::string::npos) << fault.name;
        } else {
            EXPECT_EQ(after, before) << fault.name;
            EXPECT_EQ(Read_History(dir.string()).entries.size(), entries) << fault.name << ": no entry";
        }
        EXPECT_EQ(Temporaries_In(dir), std::vector<std::string>{}) << fault.name;
    }
}

} // namespace cfr
} // namespace cfr
