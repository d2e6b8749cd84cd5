/*
 * Exercises the handling of configuration folders below a temporary program folder: creating one
 * with its files and bin folder, refusing bad names, listing and sorting names for the open
 * dialog, preselecting the open one, and opening or reopening by name. Every operation reads and
 * updates the same Shared_State, whose Projects_Dir must be derived from Program_Dir before
 * anything else runs. Results show up as the Active_Project_Name, Active_Project_Dir and file path
 * fields of that state, and as folders on disk.
 */
#include "core/app/file_util.h"
#include "core/app/projects.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace cfr {
namespace {

class Projects_Test : public ::testing::Test {
protected:
    void SetUp() override {
        state.Program_Dir = dir.str();
        // Projects_Dir is derived from Program_Dir, so this must follow the assignment. The folder
        // is created here because the tests write into it directly.
        Set_Program_Folders(state);
        std::filesystem::create_directories(state.Projects_Dir);
    }
    test::Temp_Dir dir;
    Shared_State state;
};

TEST_F(Projects_Test, New_Configuration_Gets_Its_Folders_And_Becomes_Open) {
    // Success is 0. The name is kept exactly, with its outer blanks, both as the folder name and
    // as the active name.
    ASSERT_EQ(Create_New_Project(state, " Plant A "), 0);
    const std::string folder = state.Projects_Dir + "/ Plant A ";
    EXPECT_EQ(state.Active_Project_Name, " Plant A ");
    EXPECT_EQ(state.Active_Project_Dir, folder);
    EXPECT_EQ(state.ParGen_File, folder + "/ParGen.xml");
    EXPECT_EQ(state.OPC_UA_Server_File, folder + "/OPC_UA_Server.xml");
    EXPECT_EQ(state.MQTT_Set_Topic_File, folder + "/MQTT_Set_Topic.xml");
    // The bin folder is created but must start out empty.
    EXPECT_TRUE(Directory_Exists(folder + "/bin"));
    EXPECT_TRUE(std::filesystem::is_empty(folder + "/bin"));
}

// Error codes: 107 for an empty name, 106 for an existing configuration folder, and 105 for names
// that are dots, contain a slash or backslash, are 300 characters long, or collide with a plain
// file.
TEST_F(Projects_Test, Name_Rules) {
    ASSERT_EQ(Create_New_Project(state, "Existing"), 0);
    test::Write_Text(std::filesystem::path(state.Projects_Dir) / "Plain_File", "not a folder");
    const struct {
        std::string name;
        int error;
    } cases[] = {
        {"", 107},           {"Existing", 106}, {".", 105},    {"..", 105},
        {"../outside", 105}, {"a/b", 105},      {"a\\b", 105}, {std::string(300, 'x'), 105},
        {"Plain_File", 105}, // a file of that name is no configuration that "already exists"
    };
    for (const auto& c : cases) {
        // Resetting before each case shows that no failing call touches the open configuration.
        state.Active_Project_Dir = "unchanged";
        EXPECT_EQ(Create_New_Project(state, c.name), c.error) << c.name;
        EXPECT_EQ(state.Active_Project_Dir, "unchanged") << c.name;
    }
    // Checks that "../outside" and "a/b" created nothing, neither outside Projects_Dir nor nested
    // inside it.
    EXPECT_FALSE(std::filesystem::exists(dir / "outside"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(state.Projects_Dir) / "a"));
}

TEST_F(Projects_Test, Open_Dialog_Lists_Folders_Only_And_Preselects_Ignoring_Case) {
    for (const char* name : {"Alpha", "beta", "Gamma"})
        std::filesystem::create_directory(state.Projects_Dir + "/" + name);
    // The plain file must not be listed; only folders are configurations.
    test::Write_Text(state.Projects_Dir + "/file.txt", "x");
    std::vector<std::string> names = Load_Existing_Configuration(state.Projects_Dir);
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "Gamma"}));

    // Search_Open_Conf matches regardless of case and returns -1 for a missing name.
    EXPECT_EQ(Search_Open_Conf(names, "GAMMA"), Search_Open_Conf(names, "Gamma"));
    EXPECT_EQ(Search_Open_Conf(names, "delta"), -1);

    // The active folder differs from "beta" only in case, yet that entry is preselected. With no
    // active folder row 0 is chosen, and with an empty list row -1.
    state.Active_Project_Dir = state.Projects_Dir + "/BETA";
    const Open_Conf_Selection selected = Preselect_Open_Conf(names, state);
    EXPECT_EQ(selected.name, "beta");
    state.Active_Project_Dir.clear();
    EXPECT_EQ(Preselect_Open_Conf(names, state).row, 0);
    EXPECT_EQ(Preselect_Open_Conf({}, state).row, -1);
}

// The open dialog lists the names alphabetically whatever the case of their letters or the order the
// file system keeps them in; names equal but for case keep one fixed order.
TEST_F(Projects_Test, Open_Dialog_Sorts_By_Name_Ignoring_Case) {
    // Folders are created in reverse order so that creation order cannot produce the result.
    // "Plant" before "plant" is the fixed order for names equal but for case, and the multi-byte
    // UTF-8 names belong after "Zoo".
    const std::vector<std::string> sorted = {"a",     "B1",    "b2",  "Ecole",        "line 10",
                                             "Plant", "plant", "Zoo", "\xC3\x89mile", "\xC3\xA9t\xC3\xA9"};
    for (auto name = sorted.rbegin(); name != sorted.rend(); ++name)
        std::filesystem::create_directory(state.Projects_Dir + "/" + *name);
    EXPECT_EQ(Load_Existing_Configuration(state.Projects_Dir), sorted);
    for (std::size_t i = 0; i + 1 < sorted.size(); ++i) {
        // Each neighbour pair must compare strictly less one way and not the other, so the
        // comparison is a strict ordering on this list.
        EXPECT_TRUE(Configuration_Name_Less(sorted[i], sorted[i + 1])) << sorted[i] << " < " << sorted[i + 1];
        EXPECT_FALSE(Configuration_Name_Less(sorted[i + 1], sorted[i])) << sorted[i + 1];
    }
    // A byte that is not UTF-8 neither stops the comparison nor equals a letter.
    EXPECT_TRUE(Configuration_Name_Less("a", std::string("a\xFF")));
    EXPECT_TRUE(Configuration_Name_Less("z", std::string("\xFF")));
    EXPECT_FALSE(Configuration_Name_Less(std::string("\xFF"), std::string("\xFF")));
}

// Folder names differ in letter case on this system: the open configuration itself comes first,
// a name differing only in case only when the open one is not listed.
TEST_F(Projects_Test, Open_Dialog_Prefers_The_Exact_Name) {
    // With "plant" open, an exact entry wins wherever it stands. Otherwise the first
    // case-insensitive match is taken, as in {"Other","PLANT","Plant"}, which gives row 1. With no
    // match, row 0 is taken.
    const struct {
        std::vector<std::string> names;
        int row;
    } cases[] = {
        {{"Plant", "plant"}, 1}, {{"plant", "Plant"}, 0},          {{"PLANT"}, 0},
        {{"Other"}, 0},          {{"Other", "PLANT", "plant"}, 2}, {{"Other", "PLANT", "Plant"}, 1},
    };
    state.Active_Project_Dir = state.Projects_Dir + "/plant";
    for (const auto& c : cases) {
        const Open_Conf_Selection selected = Preselect_Open_Conf(c.names, state);
        EXPECT_EQ(selected.row, c.row) << c.names.front();
        EXPECT_EQ(selected.name, c.names[static_cast<std::size_t>(c.row)]) << c.names.front();
    }
}

// Open_Project_Named sets the folder only for a name whose folder exists. Check_Open_Project
// clears the folder once it vanishes but keeps the name.
TEST_F(Projects_Test, Opening_And_Losing_The_Folder) {
    std::filesystem::create_directory(state.Projects_Dir + "/Plant");
    Open_Project_Named(state, "Plant");
    EXPECT_EQ(state.Active_Project_Dir, state.Projects_Dir + "/Plant");
    EXPECT_TRUE(Check_Open_Project(state));

    // remove succeeds because the configuration folder is still empty.
    std::filesystem::remove(state.Projects_Dir + "/Plant");
    EXPECT_FALSE(Check_Open_Project(state));
    EXPECT_EQ(state.Active_Project_Dir, "");
    EXPECT_EQ(state.Active_Project_Name, "Plant"); // remembered for the settings file

    Open_Project_Named(state, "");
    EXPECT_EQ(state.Active_Project_Dir, "");
    Open_Project_Named(state, "Gone");
    EXPECT_EQ(state.Active_Project_Dir, "");
}

// Reopen_Remembered_Project opens the remembered name only if its folder exists below
// Projects_Dir. Empty, missing, or parent-relative names leave no folder open, but the name itself
// is kept.
TEST_F(Projects_Test, Remembered_Configuration_Reopens_Only_When_Its_Folder_Exists) {
    std::filesystem::create_directory(state.Projects_Dir + "/Plant");
    state.Active_Project_Name = "Plant";
    Reopen_Remembered_Project(state);
    EXPECT_EQ(state.Active_Project_Dir, state.Projects_Dir + "/Plant");
    for (const char* name : {"Deleted", "", "..", "../PROJECTS"}) {
        state.Active_Project_Name = name;
        Reopen_Remembered_Project(state);
        EXPECT_EQ(state.Active_Project_Dir, "") << name;
        EXPECT_EQ(state.Active_Project_Name, name);
    }
}

} // namespace
} // namespace cfr
