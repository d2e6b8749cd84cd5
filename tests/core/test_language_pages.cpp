/*
 * Checks the helpers behind the language choice page: which files of a folder are offered as
 * languages, how the list splits into pages of six slots, how next and previous move between
 * pages, how a slot maps to a list entry, which flag pictures belong to a language, and how the
 * page's texts are built from the text table. Each helper is called directly, on a temporary
 * folder or on a Shared_State filled by hand.
 */
#include "core/options/language_pages.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace cfr {
namespace {

namespace fs = std::filesystem;

TEST(Language_Pages, Lists_Offered_Files_Sorted_Without_Case) {
    test::Temp_Dir dir;
    // Only names ending exactly in ".lng" are offered, so "Upper.LNG", "english.lng.bak", the
    // hidden ".hidden.lng", "notes.txt" and the bitmaps all stay out.
    for (const char* name : {"italiano.lng", "English.lng", "Deutsch.lng", "DefaultFlag.bmp", "English.bmp",
                             "notes.txt", "Upper.LNG", ".hidden.lng", "english.lng.bak"})
        test::Write_Text(dir / name, "STR0=x\n");
    // A folder with a .lng name, a link to nothing and an unreadable file are not offered, while a
    // link to a readable file is.
    fs::create_directory(dir / "Folder.lng");
    fs::create_symlink(dir / "Deutsch.lng", dir / "Linked.lng");
    fs::create_symlink(dir / "missing", dir / "Dangling.lng");
    test::Write_Text(dir / "Locked.lng", "x");
    fs::permissions(dir / "Locked.lng", fs::perms::none);
    const bool root = ::geteuid() == 0; // root reads any file

    // The sort ignores case, so "italiano.lng" falls between "English.lng" and "Linked.lng".
    std::vector<std::string> expected{"Deutsch.lng", "English.lng", "italiano.lng", "Linked.lng"};
    if (root) expected.push_back("Locked.lng");
    EXPECT_EQ(Create_Lang_List(dir.str()), expected);
    // A folder that does not exist gives an empty list.
    EXPECT_TRUE(Create_Lang_List((dir / "absent").string()).empty());
}

// Six slots to a page. Worked case: 13 files on page 3 give 3 pages, first entry (3-1)*6 = 12 and
// 13-12 = 1 slot shown. No files still makes one page, with nothing shown.
TEST(Language_Pages, Paging) {
    const struct {
        int count, page;
        Lang_Page expected;
    } cases[] = {
        // count, page: pages, prev, next, first entry, slots shown
        {0, 1, {1, false, false, 0, 0}},  {6, 1, {1, false, false, 0, 6}}, {7, 1, {2, false, true, 0, 6}},
        {7, 2, {2, true, false, 6, 1}},   {13, 1, {3, false, true, 0, 6}}, {13, 2, {3, true, true, 6, 6}},
        {13, 3, {3, true, false, 12, 1}}, {13, 4, {3, true, true, 18, 0}},
    };
    for (const auto& c : cases) {
        const Lang_Page page = Update_Lang_Page(c.count, c.page);
        const std::string where = std::to_string(c.count) + " files, page " + std::to_string(c.page);
        EXPECT_EQ(page.pages, c.expected.pages) << where;
        EXPECT_EQ(page.prev_visible, c.expected.prev_visible) << where;
        EXPECT_EQ(page.next_visible, c.expected.next_visible) << where;
        EXPECT_EQ(page.first_entry, c.expected.first_entry) << where;
        EXPECT_EQ(page.shown_slots, c.expected.shown_slots) << where;
    }
}

// Forward stops at the last page and back stops at page 1; with 0 or 6 files only page 1 exists.
TEST(Language_Pages, Next_And_Previous_Stay_Within_The_Pages) {
    const struct {
        int page, count;
        bool forward;
        int result;
    } cases[] = {
        {1, 0, true, 1},  {1, 0, false, 1}, {1, 6, true, 1},  {1, 7, true, 2},  {2, 7, true, 2},
        {2, 7, false, 1}, {1, 7, false, 1}, {2, 13, true, 3}, {3, 13, true, 3}, {3, 13, false, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Btn_NextClick(c.page, c.count, c.forward), c.result)
            << c.page << " of " << c.count << (c.forward ? " next" : " previous");
}

TEST(Language_Pages, Slot_Entries_And_Names) {
    // Arguments are page, slot and file count: page 2 slot 1 is entry (2-1)*6 + 0 = 6, while page
    // 2 slot 2 would be 7, past the last of 7 files, so it gives -1.
    EXPECT_EQ(Lang_Entry(1, 1, 7), 0);
    EXPECT_EQ(Lang_Entry(2, 1, 7), 6);
    EXPECT_EQ(Lang_Entry(2, 2, 7), -1);
    // Slot 7 lies past a page's six slots and slot 0 before them, so both give -1 even with 13
    // files.
    EXPECT_EQ(Lang_Entry(1, 7, 13), -1);
    EXPECT_EQ(Lang_Entry(1, 0, 13), -1);
    // The entry's ".lng" is cut off to give the language name.
    EXPECT_EQ(Language_Of_Entry("Deutsch.lng"), "Deutsch");
    EXPECT_EQ(Language_Of_Entry("x.lng"), "x");
}

TEST(Language_Pages, Flag_Pictures) {
    test::Temp_Dir dir;
    // With no picture for the language and no DefaultFlag.bmp the list is empty.
    EXPECT_TRUE(Flag_Files(dir.str(), "Deutsch").empty());
    test::Write_Text(dir / "DefaultFlag.bmp", "BM");
    EXPECT_EQ(Flag_Files(dir.str(), "Deutsch"), std::vector<std::string>{dir.str() + "/DefaultFlag.bmp"});
    // Once the language has a picture of its own, it comes first and the default follows.
    test::Write_Text(dir / "Deutsch.bmp", "BM");
    EXPECT_EQ(Flag_Files(dir.str(), "Deutsch"),
              (std::vector<std::string>{dir.str() + "/Deutsch.bmp", dir.str() + "/DefaultFlag.bmp"}));
}

TEST(Language_Pages, Texts) {
    Shared_State state;
    // Every index up to 399 holds a blank so each text read below exists; only 304 to 306 and 316
    // to 318 matter here.
    state.Text_Table.assign(400, " ");
    state.Text_Table_Size = 400;
    state.Text_Table[304] = "Selected Language : ";
    state.Text_Table[305] = "Page ";
    state.Text_Table[306] = " / ";
    state.Text_Table[316] = "Do you want to change the Language from ";
    state.Text_Table[317] = " to ";
    state.Text_Table[318] = "?";
    EXPECT_EQ(Selected_Language_Text(state, "English"), "Selected Language : English");
    // The result is text 305, the page, text 306, then the page count.
    EXPECT_EQ(Lang_Page_Text(state, 1, 0), "Page 1 / 0");
    EXPECT_EQ(Change_Language_Question(state, "English", "Deutsch"),
              "Do you want to change the Language from English to Deutsch?");
}

} // namespace
} // namespace cfr
