// Saves interrupted at random moments, into read-only folders and onto full file systems: every
// target file is always either the whole old file or the whole new one.

#include "core/app/file_util.h"
#include "core/app/settings.h"
#include "core/image/USaveBincc.h"
#include "core/lang/text_table.h"
#include "core/params/par_gen_file.h"
#include "core/tables/mqtt_tables.h"
#include "core/tables/opc_ua_list.h"
#include "test_support.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <random>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cfr {
namespace {

// One kind of save: writes variant 0 or 1 of its files into a folder and says how it went (the
// error is the message the user would see, or its reason).
struct Saver {
    const char* name;
    std::vector<std::string> files; // relative to the folder
    std::function<Save_Result(const std::filesystem::path& folder, int variant)> save;
};

// Test names and failure lines show the saver by its name, not as bytes.
void PrintTo(const Saver& saver, std::ostream* out) {
    *out << saver.name;
}

std::string Big_Text(char fill, std::size_t size) {
    return std::string(size, fill);
}

// 250 variables with long names: about a megabyte of file.
Rule_Table Big_OPC_UA_List(char fill) {
    Rule_Table table = OPC_UA_Table();
    for (int row = 1; row < table.Row_Count(); ++row) {
        table.Set_Text(row, OPC_UA_Col::Type, "Int32");
        table.Set_Text(row, OPC_UA_Col::Position, std::to_string(row));
        table.Set_Text(row, OPC_UA_Col::Name, Big_Text(fill, 4000));
    }
    return table;
}

// 1024 publish and 1024 subscribe rules with long topics and templates: about 2 MB of file.
std::array<Rule_Table, 2> Big_MQTT_Tables(char fill) {
    std::array<Rule_Table, 2> tables{Make_MQTT_Table(MQTT_List::Publish),
                                     Make_MQTT_Table(MQTT_List::Subscribe)};
    for (Rule_Table& table : tables)
        for (int row = 1; row < table.Row_Count(); ++row) {
            table.Set_Text(row, MQTT_Topic_Col, "plant/" + std::to_string(row) + "/" + Big_Text(fill, 400));
            table.Set_Text(row, MQTT_Position_Col, std::to_string(row % 1500));
            table.Set_Text(row, &table == &tables[0] ? 9 : 11, Big_Text(fill, 500) + "$VALUE$");
        }
    return tables;
}

// Both variants of the device image compiled once, from project files outside the folder saved
// to: banks 2 and 3 of about 100 kB each.
const USaveBincc& Compiled_Image(int variant) {
    static const std::array<std::unique_ptr<USaveBincc>, 2> images = [] {
        std::array<std::unique_ptr<USaveBincc>, 2> built;
        for (int v : {0, 1}) {
            const char fill = v ? 'b' : 'a';
            test::Temp_Dir project;
            test::Write_Text(project / "ParGen.xml", "<Par_Gen><TLS_Server_Auth_Certificate>" +
                                                         Big_Text(fill, 100000) +
                                                         "</TLS_Server_Auth_Certificate></Par_Gen>");
            std::string rows;
            for (int row = 0; row < 200; ++row)
                rows += "<row Enable=\"Y\" Type=\"Byte\" Name=\"" + Big_Text(fill, 500) + "\"/>";
            test::Write_Text(project / "OPC_UA_Server.xml", "<OPC_UA_Server><OPC_UA_Server_Variables>" +
                                                                rows +
                                                                "</OPC_UA_Server_Variables></OPC_UA_Server>");
            built[static_cast<std::size_t>(v)] = std::make_unique<USaveBincc>();
            const Compile_Result compiled =
                built[static_cast<std::size_t>(v)]->Compile_Device_Image(Project_Image_Files(project.str()));
            if (!compiled.ok) throw std::runtime_error(compiled.error);
        }
        return built;
    }();
    return *images[static_cast<std::size_t>(variant)];
}

std::vector<Saver> Savers() {
    return {
        {"settings",
         {"Tessaro.xml"},
         [](const std::filesystem::path& folder, int variant) {
             Shared_State state;
             state.Program_Dir = folder.string();
             state.Active_Project_Name = Big_Text(variant ? 'b' : 'a', 1 << 20);
             return Save_Setting(state);
         }},
        {"parameter file",
         {"ParGen.xml"},
         [](const std::filesystem::path& folder, int variant) {
             Par_Values values = Par_Defaults();
             values[Par("TLS_Server_Auth_Certificate")] = Big_Text(variant ? 'b' : 'a', 1 << 20);
             values[Par("WiFi_Channel")] = variant ? "11" : "1";
             return Save_ParGen_File(folder / "ParGen.xml", values);
         }},
        {"OPC UA list",
         {"OPC_UA_Server.xml"},
         [](const std::filesystem::path& folder, int variant) {
             static const Rule_Table tables[2] = {Big_OPC_UA_List('a'), Big_OPC_UA_List('b')};
             Shared_State state;
             Fill_Default_Texts(state);
             test::Fake_Message_Box messages;
             const bool ok = Save_OPC_UA_Server(tables[variant], (folder / "OPC_UA_Server.xml").string(),
                                                state, messages);
             return Save_Result{ok, messages.shown.empty() ? "" : messages.shown.front().text};
         }},
        {"MQTT tables",
         {"MQTT_Set_Topic.xml"},
         [](const std::filesystem::path& folder, int variant) {
             static const std::array<std::array<Rule_Table, 2>, 2> tables{Big_MQTT_Tables('a'),
                                                                          Big_MQTT_Tables('b')};
             const auto& pair = tables[static_cast<std::size_t>(variant)];
             return Save_MQTT_Set_Topic(folder / "MQTT_Set_Topic.xml", pair[0], pair[1]);
         }},
        {"device image",
         {"bin/bank1.bin", "bin/bank2.bin", "bin/bank3.bin"},
         [](const std::filesystem::path& folder, int variant) {
             const Multi_Save_Result saved = Compiled_Image(variant).Save_Device_Image(folder.string());
             return Save_Result{saved.ok, saved.failed_path.string() + ": " + saved.error};
         }},
        {"three files together",
         {"bank1.bin", "bank2.bin", "bank3.bin"},
         [](const std::filesystem::path& folder, int variant) {
             const std::string bank1(2048, variant ? '\x11' : '\x01');
             const std::string bank2(variant ? 300000 : 17, '\x02');
             const std::string bank3(variant ? 131072 : 213, variant ? '\x13' : '\x03');
             const Multi_Save_Result saved = Write_Files_Atomic({{folder / "bank1.bin", bank1},
                                                                 {folder / "bank2.bin", bank2},
                                                                 {folder / "bank3.bin", bank3}});
             return Save_Result{saved.ok, saved.error};
         }},
    };
}

class Save_Faults : public ::testing::TestWithParam<Saver> {};

TEST_P(Save_Faults, Killed_While_Saving_Leaves_Old_Or_New_Files) {
    const Saver& saver = GetParam();
    test::Temp_Dir dir;
    std::array<std::vector<std::string>, 2> contents;
    for (int variant : {1, 0}) {
        ASSERT_TRUE(saver.save(dir.path(), variant).ok) << saver.name;
        for (const std::string& file : saver.files) contents[variant].push_back(test::Read_Text(dir / file));
    }
    // Kills are spread over about two saves, timed here: under the sanitizers and a loaded machine
    // building a document can take many times longer than writing it, so a fixed range of delays
    // could land almost every kill before the temporary file exists.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(saver.save(dir.path(), 0).ok) << saver.name;
    const auto one_save_us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started)
            .count();
    std::mt19937 random(12345);
    std::uniform_int_distribution<long long> delay_us(0, std::max<long long>(2000, 2 * one_save_us));
    // At least 40 kills; more, up to 400, until 10 of them landed while a temporary file was written.
    int interrupted = 0;
    int round = 0;
    for (; round < 40 || (interrupted < 10 && round < 400); ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int variant = 1;; variant ^= 1) saver.save(dir.path(), variant);
        }
        ::usleep(static_cast<useconds_t>(delay_us(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // A killed save leaves its temporary files; the next save starts without them.
        bool inside = false;
        for (const std::string& file : saver.files) {
            // Each save's temporary file has a name of its own: ".NAME.<pid>.<random>.tmp".
            const std::filesystem::path target = dir / file;
            std::vector<std::filesystem::path> left;
            for (const auto& entry : std::filesystem::directory_iterator(target.parent_path()))
                if (const std::string name = entry.path().filename().string();
                    name.starts_with("." + target.filename().string() + ".") && name.ends_with(".tmp"))
                    left.push_back(entry.path());
            for (const auto& path : left) inside |= std::filesystem::remove(path);
        }
        interrupted += inside ? 1 : 0;
        for (std::size_t i = 0; i < saver.files.size(); ++i) {
            const std::string now = test::Read_Text(dir / saver.files[i]);
            EXPECT_TRUE(now == contents[0][i] || now == contents[1][i])
                << saver.name << ": " << saver.files[i] << " is neither whole (round " << round << ", "
                << now.size() << " bytes)";
        }
    }
    EXPECT_GE(interrupted, 5) << saver.name << ": only " << interrupted << " of " << round
                              << " kills landed inside a save, too few to prove anything";
}

INSTANTIATE_TEST_SUITE_P(Every_Saver, Save_Faults, ::testing::ValuesIn(Savers()), [](const auto& saver_info) {
    std::string name = saver_info.param.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

// A small tmpfs mounted for the test; only root may mount, others skip.
class Small_File_System {
public:
    explicit Small_File_System(const std::filesystem::path& where, const char* options) : path(where) {
        std::filesystem::create_directories(path);
        mounted = ::geteuid() == 0 && ::mount("tmpfs", path.c_str(), "tmpfs", 0, options) == 0;
    }
    ~Small_File_System() {
        if (mounted) ::umount2(path.c_str(), MNT_DETACH);
    }
    bool Remount_Read_Only() {
        return ::mount("tmpfs", path.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    std::filesystem::path path;
    bool mounted = false;
};

std::vector<std::string> Read_Files(const Saver& saver, const std::filesystem::path& folder) {
    std::vector<std::string> texts;
    for (const std::string& file : saver.files) texts.push_back(test::Read_Text(folder / file));
    return texts;
}

// A failed save names its reason and leaves the old files and no temporary file behind.
void Expect_Refused(const Saver& saver, const std::filesystem::path& folder, const std::string& reason) {
    const std::vector<std::string> before = Read_Files(saver, folder);
    const Save_Result result = saver.save(folder, 1);
    EXPECT_FALSE(result.ok) << saver.name;
    EXPECT_NE(result.error.find(reason), std::string::npos) << saver.name << ": " << result.error;
    EXPECT_EQ(Read_Files(saver, folder), before) << saver.name;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        EXPECT_NE(entry.path().extension(), ".tmp") << saver.name << " left " << entry.path();
}

TEST(Save_Faults_On_Disk, Full_File_System_Reports_And_Keeps_Old_Files) {
    test::Temp_Dir dir;
    Small_File_System fs(dir / "small", "size=8m");
    if (!fs.mounted) GTEST_SKIP() << "mounting a small tmpfs needs root and a kernel that allows it here";
    for (const Saver& saver : Savers()) {
        ASSERT_TRUE(saver.save(fs.path, 0).ok) << saver.name;
        struct statvfs info {};
        ASSERT_EQ(::statvfs(fs.path.c_str(), &info), 0);
        // Leave a few kilobytes: too little for any of the new files.
        const std::size_t free_bytes = static_cast<std::size_t>(info.f_bavail) * info.f_frsize;
        test::Write_Text(fs.path / "filler", std::string(free_bytes > 8192 ? free_bytes - 8192 : 0, 'f'));
        Expect_Refused(saver, fs.path, "No space left on device");
        std::filesystem::remove(fs.path / "filler");
        for (const std::string& file : saver.files) std::filesystem::remove(fs.path / file);
    }
}

TEST(Save_Faults_On_Disk, Read_Only_Folder_Reports_And_Keeps_Old_Files) {
    test::Temp_Dir dir;
    Small_File_System fs(dir / "readonly", "size=8m");
    if (!fs.mounted) GTEST_SKIP() << "mounting a small tmpfs needs root and a kernel that allows it here";
    const std::vector<Saver> savers = Savers();
    for (const Saver& saver : savers) ASSERT_TRUE(saver.save(fs.path, 0).ok) << saver.name;
    ASSERT_TRUE(fs.Remount_Read_Only());
    for (const Saver& saver : savers) Expect_Refused(saver, fs.path, "Read-only file system");
}

} // namespace
} // namespace cfr
