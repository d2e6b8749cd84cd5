// Where the configurator keeps configurations: never in the build folder, never where a clean
// build or a system install would lose them or could not write.

#include "core/app/program_dir.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace cfr {
namespace {

namespace fs = std::filesystem;

// Each case feeds Choose_Program_Dir an option, the executable's folder, XDG_DATA_HOME and HOME,
// in that order. The cases show the precedence: an option wins over everything, then a portable
// marker beside the executable, then an absolute XDG_DATA_HOME, then HOME plus .local/share. A
// trailing slash is absorbed, so "/xdg/" yields "/xdg/CFR117".
TEST(Program_Dir, Choice_In_Order_Of_Precedence) {
    test::Temp_Dir dir;
    const fs::path plain_exe = dir / "plain";
    const fs::path portable_exe = dir / "stick";
    fs::create_directories(plain_exe);
    fs::create_directories(portable_exe);
    // Only "stick" gets the marker, so cases using "plain" must fall through to the environment.
    test::Write_Text(portable_exe / Portable_Marker, "");
    // A relative option is expected to be resolved against the working directory at the time of
    // the call, so "work/cfr" becomes cwd/work/cfr.
    const std::string cwd = fs::current_path().string();
    const struct {
        const char* name;
        std::string option;
        fs::path exe;
        // The environment fields are raw pointers so that nullptr (variable unset) and "" (set but
        // empty) are separate cases, and both fall back to HOME.
        const char* xdg;
        const char* home;
        fs::path expected;
        Program_Dir_Source source;
    } cases[] = {
        {"option first", "/srv/cfr", portable_exe, "/xdg", "/home/u", "/srv/cfr", Program_Dir_Source::Option},
        {"relative option", "work/cfr", plain_exe, "/xdg", "/home/u", fs::path(cwd) / "work/cfr",
         Program_Dir_Source::Option},
        {"portable marker", "", portable_exe, "/xdg", "/home/u", portable_exe, Program_Dir_Source::Portable},
        {"XDG_DATA_HOME", "", plain_exe, "/xdg/", "/home/u", "/xdg/CFR117",
         Program_Dir_Source::Xdg_Data_Home},
        {"relative XDG_DATA_HOME is ignored", "", plain_exe, "xdg", "/home/u", "/home/u/.local/share/CFR117",
         Program_Dir_Source::Home},
        {"empty XDG_DATA_HOME", "", plain_exe, "", "/home/u", "/home/u/.local/share/CFR117",
         Program_Dir_Source::Home},
        {"unset XDG_DATA_HOME", "", plain_exe, nullptr, "/home/u", "/home/u/.local/share/CFR117",
         Program_Dir_Source::Home},
        {"no home at all", "", plain_exe, nullptr, nullptr, "", Program_Dir_Source::Home},
        {"unknown executable folder", "", "", nullptr, "/home/u", "/home/u/.local/share/CFR117",
         Program_Dir_Source::Home},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Program_Dir_Choice choice = Choose_Program_Dir({c.option, c.exe, c.xdg, c.home});
        EXPECT_EQ(choice.dir, c.expected);
        // When no folder can be chosen the result is an empty path, and its source is not
        // compared.
        if (!c.expected.empty()) {
            EXPECT_EQ(choice.source, c.source);
        }
    }
}

// Prepare_Program_Dir returns an empty string on success. It must create every missing parent with
// owner-only permissions, and a second call on the existing folder must succeed too.
TEST(Program_Dir, The_Data_Folder_Is_Created_Private_With_Its_Parents) {
    test::Temp_Dir home;
    // With XDG_DATA_HOME unset and HOME set to the temporary folder, the choice is that folder's
    // .local/share/CFR117.
    const Program_Dir_Choice choice = Choose_Program_Dir({"", "", nullptr, home.str().c_str()});
    ASSERT_EQ(Prepare_Program_Dir(choice), "");
    ASSERT_TRUE(fs::is_directory(home / ".local/share/CFR117"));
    for (const char* folder : {".local", ".local/share", ".local/share/CFR117"}) {
        struct stat info {};
        ASSERT_EQ(::stat((home / folder).c_str(), &info), 0);
        // Masking with 0777 drops the file-type bits, so only the permission bits are compared.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
    // Once there, it is used as it is.
    EXPECT_EQ(Prepare_Program_Dir(choice), "");
}

// Failures come back as the full user-facing sentence, naming the folder and, for a system error,
// its reason.
TEST(Program_Dir, Folders_That_Cannot_Be_Used_Are_Named_With_The_Reason) {
    test::Temp_Dir dir;
    // A regular file where a folder is expected makes creating anything below it fail with "Not a
    // directory".
    test::Write_Text(dir / "file", "a file where a folder should be");
    const struct {
        const char* name;
        Program_Dir_Choice choice;
        std::string expected;
    } cases[] = {
        {"a file in the way",
         {dir / "file/.local/share/CFR117", Program_Dir_Source::Home},
         "The folder for the configurations, " + (dir / "file/.local/share/CFR117").string() +
             ", cannot be created: Not a directory."},
        {"--program-dir is never created",
         {dir / "typo", Program_Dir_Source::Option},
         "The program folder " + (dir / "typo").string() + " does not exist."},
        {"no home",
         {{}, Program_Dir_Source::Home},
         "The configurator cannot keep its configurations anywhere: neither XDG_DATA_HOME nor the home "
         "folder "
         "is known."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Prepare_Program_Dir(c.choice), c.expected);
    }
    // A folder given with --program-dir is only reported as missing, never created.
    EXPECT_FALSE(fs::exists(dir / "typo"));
}

// Runs the real CLI with XDG_DATA_HOME pointing at a temporary folder, so help must name that
// folder and where it came from.
TEST(Program_Dir, Cli_Help_Names_The_Folder_In_Use) {
    test::Temp_Dir data;
    ASSERT_EQ(::setenv("XDG_DATA_HOME", data.str().c_str(), 1), 0);
    // Unset right after the run so later tests do not inherit the variable.
    const test::Run_Result help = test::Run_Cli({"--help"});
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find((data / "CFR117").string() + " ($XDG_DATA_HOME/CFR117)"), std::string::npos)
        << help.out;
    // Asking is not starting: nothing is created.
    EXPECT_FALSE(fs::exists(data / "CFR117"));
}

TEST(Program_Dir, Cli_Manual_Lists_Every_Command_Of_Help) {
    const test::Run_Result manual = test::Run_Cli({"--man"});
    ASSERT_EQ(manual.exit_code, 0);
    // rfind with start position 0 only matches at the very beginning, so this is a prefix test for
    // the troff title line.
    EXPECT_EQ(manual.out.rfind(".TH CFR117\\-CLI 1", 0), 0u);
    const test::Run_Result help = test::Run_Cli({"--help"});
    // Commands are the lines of --help indented by two blanks exactly.
    std::istringstream lines(help.out);
    int commands = 0;
    for (std::string line; std::getline(lines, line);) {
        // Only lines indented by exactly two blanks count as commands. Lines holding a slash, such
        // as a folder path, are skipped.
        if (!line.starts_with("  ") || line.starts_with("   ") || line.find('/') != std::string::npos)
            continue;
        // The command is the text from column 2 up to the next blank. If there is no blank, find
        // returns npos, and the huge length makes substr take the rest of the line.
        const std::string command = line.substr(2, line.find(' ', 2) - 2);
        std::string in_troff; // a "-" in a command's name is written "\-" there
        // For example "a-b" becomes "a\-b", the form the manual uses.
        for (const char c : command) in_troff += c == '-' ? std::string("\\-") : std::string(1, c);
        // The trailing blank keeps a command from matching as a prefix of a longer one.
        EXPECT_NE(manual.out.find(".B " + in_troff + " "), std::string::npos) << command;
        ++commands;
    }
    // Guards against a changed help layout leaving no lines that qualify, which would let the loop
    // pass without checking anything.
    EXPECT_GE(commands, 5);
}

} // namespace
} // namespace cfr
