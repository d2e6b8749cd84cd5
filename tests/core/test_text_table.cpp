#include "core/app/text_util.h"
#include "core/lang/default_texts.h"
#include "core/lang/text_table.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <set>

namespace cfr {
namespace {

class Language_Test : public ::testing::Test {
protected:
    void SetUp() override {
        state.Program_Dir = dir.str();
        Set_Program_Folders(state);
        std::filesystem::create_directories(state.Language_Dir);
    }
    void Write_Language(const std::string& name, const std::string& bytes) {
        test::Write_Text(std::filesystem::path(state.Language_Dir) / (name + ".lng"), bytes);
    }
    Shared_State Load(const std::string& language) {
        state.Language_Name = language;
        Load_Language(state);
        return state;
    }
    test::Temp_Dir dir;
    Shared_State state;
};

TEST(Default_Texts, Every_Block_Is_Sorted_Unique_And_In_Its_Range) {
    const struct {
        std::span<const Default_Text> texts;
        int first, last;
    } blocks[] = {{Default_Texts_App(), 0, 399},        {Default_Texts_Params(), 400, 1199},
                  {Default_Texts_Update(), 1200, 1299}, {Default_Texts_Tables(), 1300, 1499},
                  {Default_Texts_Edit(), 1500, 1599},   {Default_Texts_Twin(), 1600, 1649},
                  {Default_Texts_Added(), 1650, 1999},  {Default_Texts_Mqtt(), 2800, 2999}};
    for (const auto& block : blocks) {
        int previous = block.first - 1;
        for (const Default_Text& entry : block.texts) {
            EXPECT_GT(entry.index, previous) << entry.index;
            EXPECT_LE(entry.index, block.last) << entry.index;
            EXPECT_NE(std::string(entry.text), "") << entry.index;
            previous = entry.index;
        }
    }
}

TEST_F(Language_Test, Defaults_Fill_4200_Entries_With_Blanks_Kept) {
    Load("English");
    ASSERT_EQ(state.Text_Table.size(), 4200u);
    EXPECT_EQ(state.Text_Table_Size, 4200);
    EXPECT_EQ(state.Text(9), "None Configuration Opened ");
    EXPECT_EQ(state.Text(18), "Error! Project not Valid");
    EXPECT_EQ(state.Text(306), " / ");
    EXPECT_EQ(state.Text(1082), "Error WiFi!! Port must be between 0 and 65535, and different from 10000");
    EXPECT_EQ(state.Text(1427), "Error row %d!! Position Must be Between 0 and %d");
    EXPECT_EQ(state.Text(2500), " "); // reserved block
    EXPECT_EQ(state.Text(4199), " ");
}

TEST_F(Language_Test, Missing_Language_Falls_Back_To_English) {
    Load("Klingon");
    EXPECT_EQ(state.Language_Name, "English");
    EXPECT_EQ(state.Text(0), "Begin");
    Write_Language("English", "STR0 = Start\n");
    Load("Klingon");
    EXPECT_EQ(state.Text(0), "Start");
    // A remembered name never leads out of the language folder.
    test::Write_Text(std::filesystem::path(state.Language_Dir).parent_path() / "Outside.lng",
                     "STR0 = Outside\n");
    Load("../Outside");
    EXPECT_EQ(state.Language_Name, "English");
    EXPECT_EQ(state.Text(0), "Start");
}

TEST_F(Language_Test, Entry_Lines_And_Their_Rules) {
    Write_Language("Deutsch", "STR0 = Anfang /#/ label\r\n"
                              "STR9 = \xB6Keine Konfiguration \xB6 trailing ignored\r\n"
                              "STR10 = Keine Konfiguration  \r\n"
                              "STR 12 = twelve\n"
                              "STR13  = thirteen\n"
                              "STR14=x\n" // index text is "1": sets entry 1
                              "STR2=y\n"  // index text is empty: skipped
                              "STR4200 = out\n"
                              "STR-1 = out\n"
                              "STR4199 = last\n"
                              "str3 = lower\n"
                              "STR5 = /#/ only a comment\n"
                              "STR6 =   \n"
                              "STR7 = a = b\n"
                              "STR8 = first\n"
                              "STR8 = second\r"
                              "STR15 = \x80 euro\n"
                              "STR16 = \xB6\xB6\n"    // delimiters around nothing: an empty text
                              "STR17\xA0= no-break\n" // a separator of two bytes once decoded
                              "STR18 \xE9= accent\n"  // blank, then a two-byte separator
                              "no entry here\n");
    Load("Deutsch");
    EXPECT_EQ(state.Language_Name, "Deutsch");
    EXPECT_EQ(state.Text(0), "Anfang");
    EXPECT_EQ(state.Text(9), "Keine Konfiguration ");
    EXPECT_EQ(state.Text(10), "Keine Konfiguration");
    EXPECT_EQ(state.Text(12), "twelve");
    EXPECT_EQ(state.Text(13), "thirteen");
    EXPECT_EQ(state.Text(1), "x");
    EXPECT_EQ(state.Text(2), "Step 2");
    EXPECT_EQ(state.Text(4199), "last");
    EXPECT_EQ(state.Text(3), "Step 3");
    EXPECT_EQ(state.Text(5), "Step 5"); // empty after the comment: kept
    EXPECT_EQ(state.Text(6), "Step 6");
    EXPECT_EQ(state.Text(7), "a = b");
    EXPECT_EQ(state.Text(8), "second");
    EXPECT_EQ(state.Text(15), "\xE2\x82\xAC euro"); // Windows-1252 0x80 is the euro sign
    EXPECT_EQ(state.Text(16), "");
    EXPECT_EQ(state.Text(17), "no-break");
    EXPECT_EQ(state.Text(18), "accent");
    EXPECT_EQ(state.Text_Table.size(), 4200u);
}

TEST_F(Language_Test, Byte_Order_Marks_Select_The_Encoding) {
    const std::string line = "STR0 = \xC2\xB6"
                             "Caf\xC3\xA9 \xC2\xB6\r\n";
    const auto utf16 = [&](bool big_endian) {
        std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char16_t unit : To_Utf16(line)) {
            const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
            bytes += big_endian ? std::string{high, low} : std::string{low, high};
        }
        return bytes;
    };
    for (const std::string& bytes : {"\xEF\xBB\xBF" + line, utf16(false), utf16(true)}) {
        Write_Language("Francais", bytes);
        Load("Francais");
        EXPECT_EQ(state.Text(0), "Caf\xC3\xA9 ");
    }
}

TEST_F(Language_Test, Switching_Refills_From_The_Defaults) {
    Write_Language("Full", "STR0 = Full0\nSTR1 = Full1\n");
    Write_Language("Partial", "STR0 = Partial0\n");
    state.Language_Name = "Full";
    Load_Language(state);
    Switch_Language_Texts(state, "Partial");
    EXPECT_EQ(state.Text(0), "Partial0");
    EXPECT_EQ(state.Text(1), "Step 1");     // English, not the previous language
    EXPECT_EQ(state.Language_Name, "Full"); // the chosen name is kept only on OK
}

} // namespace
} // namespace cfr
