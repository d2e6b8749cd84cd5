// The languages that come with the program beside the program folder's own: one list, the
// program folder's file winning, either folder missing, and a shipped folder nobody may write.

#include "core/app/program_dir.h"
#include "core/lang/text_table.h"
#include "core/options/language_pages.h"
#include "test_support.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace cfr {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temporary folder holding a program folder and a shipped share folder,
// with both language folders created before the test body runs; every helper below reads and
// changes the one Shared_State.
class Language_Folders_Test : public ::testing::Test {
protected:
    void SetUp() override {
        // Program_Dir is set before Set_Program_Folders, because the rest of the setup and every
        // test use the state.Language_Dir that call fills in.
        state.Program_Dir = (dir / "program").string();
        Set_Program_Folders(state);
        // The shipped folder is set by hand after Set_Program_Folders, so both paths lie inside
        // the temporary folder.
        state.Shipped_Language_Dir = (dir / "share" / "cfr117" / "LANGUAGE").string();
        fs::create_directories(state.Language_Dir);
        fs::create_directories(state.Shipped_Language_Dir);
    }
    void TearDown() override {
        // A read-only folder must be writable again before the temporary folder goes.
        std::error_code ec;
        // The error_code form does not throw when a test has already removed the shipped folder,
        // as Either_Folder_May_Be_Missing does.
        fs::permissions(state.Shipped_Language_Dir, fs::perms::owner_all, fs::perm_options::add, ec);
    }
    void Write(const std::string& folder, const std::string& name, const std::string& bytes) {
        test::Write_Text(fs::path(folder) / name, bytes);
    }
    // Text 0 shows which file was read; the load may also rewrite Language_Name, as the fallback
    // to English shows.
    std::string Load(const std::string& language) {
        state.Language_Name = language;
        Load_Language(state);
        return state.Text(0);
    }
    test::Temp_Dir dir;
    Shared_State state;
};

TEST_F(Language_Folders_Test, Both_Folders_Make_One_List_And_The_Program_Folder_Wins) {
    // The two Deutsch files carry different text 0, so the one that wins can be seen.
    Write(state.Shipped_Language_Dir, "Deutsch.lng", "STR0 = Anfang\n");
    Write(state.Shipped_Language_Dir, "English.lng", "STR0 = Begin\n");
    Write(state.Language_Dir, "Deutsch.lng", "STR0 = Start\n");
    Write(state.Language_Dir, "Cymraeg.lng", "STR0 = Dechrau\n");
    // Deutsch lies in both folders yet is listed once, and the merged names come back sorted.
    EXPECT_EQ(Create_Lang_List(Language_Folders(state)),
              (std::vector<std::string>{"Cymraeg.lng", "Deutsch.lng", "English.lng"}));
    // "Start" is the program folder's Deutsch, not the shipped "Anfang".
    EXPECT_EQ(Load("Deutsch"), "Start");
    EXPECT_EQ(Load("Cymraeg"), "Dechrau");
    // A name only the shipped folder has is found there, and so is the English fallback.
    Write(state.Shipped_Language_Dir, "English.lng", "STR0 = Begin here\n");
    // The shipped English was rewritten so its text 0 differs from the built-in English "Begin";
    // getting "Begin here" proves the fallback read the shipped file.
    EXPECT_EQ(Load("Klingon"), "Begin here");
    EXPECT_EQ(state.Language_Name, "English");
}

TEST_F(Language_Folders_Test, Either_Folder_May_Be_Missing) {
    Write(state.Shipped_Language_Dir, "Italiano.lng", "STR0 = Inizio\n");
    // With the program's language folder gone, listing and loading still work from the shipped
    // folder alone.
    fs::remove_all(state.Language_Dir);
    EXPECT_EQ(Create_Lang_List(Language_Folders(state)), std::vector<std::string>{"Italiano.lng"});
    EXPECT_EQ(Load("Italiano"), "Inizio");

    fs::create_directories(state.Language_Dir);
    Write(state.Language_Dir, "Deutsch.lng", "STR0 = Anfang\n");
    // Now the shipped folder goes too, and Italiano is nowhere.
    fs::remove_all(state.Shipped_Language_Dir);
    EXPECT_EQ(Create_Lang_List(Language_Folders(state)), std::vector<std::string>{"Deutsch.lng"});
    EXPECT_EQ(Load("Italiano"), "Begin"); // gone with its folder: English, built in
    EXPECT_EQ(state.Language_Name, "English");

    state.Shipped_Language_Dir.clear();
    // An empty shipped path is left out of the list rather than giving an empty entry.
    EXPECT_EQ(Language_Folders(state), std::vector<std::string>{state.Language_Dir});
}

TEST_F(Language_Folders_Test, A_Read_Only_Shipped_Folder_Offers_Its_Languages_And_Flags) {
    // The files are written while the folder can still be written to; the loop below then makes
    // each one read-only.
    Write(state.Shipped_Language_Dir, "Français.lng", "\xEF\xBB\xBFSTR0 = Début\n");
    Write(state.Shipped_Language_Dir, "Français.bmp", "BM");
    Write(state.Shipped_Language_Dir, "DefaultFlag.bmp", "BM");
    Write(state.Language_Dir, "Deutsch.lng", "STR0 = Anfang\n");
    for (const char* name : {"Français.lng", "Français.bmp", "DefaultFlag.bmp"})
        fs::permissions(fs::path(state.Shipped_Language_Dir) / name,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Read and search but no write on the folder: listing, loading and finding flags must all work
    // without writing there.
    fs::permissions(state.Shipped_Language_Dir, fs::perms::owner_read | fs::perms::owner_exec |
                                                    fs::perms::group_read | fs::perms::group_exec |
                                                    fs::perms::others_read | fs::perms::others_exec);
    EXPECT_EQ(Create_Lang_List(Language_Folders(state)),
              (std::vector<std::string>{"Deutsch.lng", "Français.lng"}));
    EXPECT_EQ(Load("Français"), "Début");
    const std::string shipped = state.Shipped_Language_Dir;
    // The language's own flag comes before the default flag, and each path is the folder joined
    // with "/".
    EXPECT_EQ(Flag_Files(Language_Folders(state), "Français"),
              (std::vector<std::string>{shipped + "/Français.bmp", shipped + "/DefaultFlag.bmp"}));
    // A language of the program folder without a flag takes the shipped default flag.
    EXPECT_EQ(Flag_Files(Language_Folders(state), "Deutsch"),
              std::vector<std::string>{shipped + "/DefaultFlag.bmp"});
}

TEST_F(Language_Folders_Test, A_Portable_Copy_Lists_Its_One_Folder_Once) {
    Write(state.Language_Dir, "Deutsch.lng", "STR0 = Anfang\n");
    // The same folder given as both paths counts once.
    state.Shipped_Language_Dir = state.Language_Dir;
    EXPECT_EQ(Language_Folders(state).size(), 1u);
    // A path that reaches the same folder through ".." also counts once, so the folders are not
    // told apart by their spelling alone.
    state.Shipped_Language_Dir = state.Program_Dir + "/../program/LANGUAGE";
    EXPECT_EQ(Language_Folders(state).size(), 1u);
    EXPECT_EQ(Create_Lang_List(Language_Folders(state)), std::vector<std::string>{"Deutsch.lng"});
}

TEST(Shipped_Language_Dir, Beside_The_Installed_Program_Or_In_A_Portable_Copy) {
    test::Temp_Dir dir;
    fs::create_directories(dir / "usr" / "bin");
    // With no marker, the languages are looked for in share/cfr117/LANGUAGE under the parent of
    // the bin folder.
    EXPECT_EQ(Shipped_Language_Dir(dir / "usr" / "bin"), dir / "usr" / "share" / "cfr117" / "LANGUAGE");
    test::Write_Text(dir / "usr" / "bin" / Portable_Marker, "");
    // Once the Portable_Marker file lies in the program folder, the LANGUAGE folder beside the
    // program is used instead.
    EXPECT_EQ(Shipped_Language_Dir(dir / "usr" / "bin"), dir / "usr" / "bin" / "LANGUAGE");
}

} // namespace
} // namespace cfr
