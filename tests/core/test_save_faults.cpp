// Saves interrupted at random moments, into read-only folders and onto full file systems: every
// target file is always either the whole old file or the whole new one.

#include "app/file_util.h"
#include "app/settings.h"
#include "test_support.h"

#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cfr {
namespace {

// One kind of save: writes variant 0 or 1 of its files into a folder.
struct Saver {
    const char* name;
    std::vector<std::string> files;
    std::function<bool(const std::filesystem::path& folder, int variant)> save;
};

std::string Big_Text(char fill, std::size_t size) {
    return std::string(size, fill);
}

std::vector<Saver> Savers() {
    return {
        {"settings",
         {"Tessaro.xml"},
         [](const std::filesystem::path& folder, int variant) {
             Shared_State state;
             state.Program_Dir = folder.string();
             state.Active_Project_Name = Big_Text(variant ? 'b' : 'a', 1 << 20);
             return Save_Setting(state).ok;
         }},
        {"three banks together",
         {"bank1.bin", "bank2.bin", "bank3.bin"},
         [](const std::filesystem::path& folder, int variant) {
             const std::string bank1(2048, variant ? '\x11' : '\x01');
             const std::string bank2(variant ? 300000 : 17, '\x02');
             const std::string bank3(variant ? 131072 : 213, variant ? '\x13' : '\x03');
             return Write_Files_Atomic({{folder / "bank1.bin", bank1},
                                        {folder / "bank2.bin", bank2},
                                        {folder / "bank3.bin", bank3}})
                 .ok;
         }},
    };
}

class Save_Faults : public ::testing::TestWithParam<Saver> {};

TEST_P(Save_Faults, Killed_While_Saving_Leaves_Old_Or_New_Files) {
    const Saver& saver = GetParam();
    test::Temp_Dir dir;
    std::array<std::vector<std::string>, 2> contents;
    for (int variant : {1, 0}) {
        ASSERT_TRUE(saver.save(dir.path(), variant));
        for (const std::string& file : saver.files) contents[variant].push_back(test::Read_Text(dir / file));
    }
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delay_us(0, 30000);
    for (int round = 0; round < 40; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int variant = 1;; variant ^= 1) saver.save(dir.path(), variant);
        }
        ::usleep(static_cast<useconds_t>(delay_us(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        for (std::size_t i = 0; i < saver.files.size(); ++i) {
            const std::string now = test::Read_Text(dir / saver.files[i]);
            EXPECT_TRUE(now == contents[0][i] || now == contents[1][i])
                << saver.name << ": " << saver.files[i] << " is neither whole (round " << round << ", "
                << now.size() << " bytes)";
        }
    }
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

TEST(Save_Faults_On_Disk, Full_File_System_Reports_And_Keeps_Old_Files) {
    test::Temp_Dir dir;
    Small_File_System fs(dir / "small", "size=4m");
    if (!fs.mounted) GTEST_SKIP() << "mounting a small tmpfs needs root and a kernel that allows it here";
    for (const Saver& saver : Savers()) {
        ASSERT_TRUE(saver.save(fs.path, 0)) << saver.name;
        std::vector<std::string> old;
        for (const std::string& file : saver.files) old.push_back(test::Read_Text(fs.path / file));
        struct statvfs info {};
        ASSERT_EQ(::statvfs(fs.path.c_str(), &info), 0);
        // Leave a few kilobytes: too little for any of the new files.
        const std::size_t free_bytes = static_cast<std::size_t>(info.f_bavail) * info.f_frsize;
        test::Write_Text(fs.path / "filler", std::string(free_bytes > 8192 ? free_bytes - 8192 : 0, 'f'));
        EXPECT_FALSE(saver.save(fs.path, 1)) << saver.name;
        for (std::size_t i = 0; i < saver.files.size(); ++i)
            EXPECT_EQ(test::Read_Text(fs.path / saver.files[i]), old[i]) << saver.name;
        for (const auto& entry : std::filesystem::directory_iterator(fs.path))
            EXPECT_NE(entry.path().extension(), ".tmp") << "a failed save left " << entry.path();
        std::filesystem::remove(fs.path / "filler");
        for (const std::string& file : saver.files) std::filesystem::remove(fs.path / file);
    }
}

TEST(Save_Faults_On_Disk, Read_Only_Folder_Reports_And_Keeps_Old_Files) {
    test::Temp_Dir dir;
    Small_File_System fs(dir / "readonly", "size=4m");
    if (!fs.mounted) GTEST_SKIP() << "mounting a small tmpfs needs root and a kernel that allows it here";
    const std::vector<Saver> savers = Savers();
    for (const Saver& saver : savers) ASSERT_TRUE(saver.save(fs.path, 0)) << saver.name;
    ASSERT_TRUE(fs.Remount_Read_Only());
    Shared_State state;
    state.Program_Dir = fs.path.string();
    const Save_Result result = Save_Setting(state);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("Read-only"), std::string::npos) << result.error;
    for (const Saver& saver : savers) {
        const std::vector<std::string> before = [&] {
            std::vector<std::string> texts;
            for (const std::string& file : saver.files) texts.push_back(test::Read_Text(fs.path / file));
            return texts;
        }();
        EXPECT_FALSE(saver.save(fs.path, 1)) << saver.name;
        for (std::size_t i = 0; i < saver.files.size(); ++i)
            EXPECT_EQ(test::Read_Text(fs.path / saver.files[i]), before[i]) << saver.name;
    }
}

} // namespace
} // namespace cfr
