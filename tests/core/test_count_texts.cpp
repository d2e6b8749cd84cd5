// Count messages say "1 cell", "1 row", "1 day" for one, in every shipped language.

#include "core/app/text_util.h"
#include "core/fleet/fleet.h"
#include "core/lang/count_texts.h"
#include "core/lang/default_texts.h"
#include "core/lang/lang_check.h"
#include "core/lang/text_groups.h"
#include "core/lang/text_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace cfr {
namespace {

// The placeholders of a text, sorted: a singular takes the same values as its plural.
std::vector<std::string> Placeholders(const std::string& text) {
    // Collects %d and %1 to %9, two characters at a time, and stops one short of the end so text[i
    // + 1] stays in range. Sorting makes the comparison ignore where each placeholder stands.
    std::vector<std::string> found;
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '%' && (text[i + 1] == 'd' || (text[i + 1] >= '1' && text[i + 1] <= '9')))
            found.push_back(text.substr(i, 2));
    std::sort(found.begin(), found.end());
    return found;
}

// A count of exactly 1 selects the singular. 0, 2 and -1 all take the plural, and text 1428 has no
// singular, so it is used for 1 as well.
TEST(Count_Texts, One_Takes_The_Singular_Every_Other_Count_The_Plural) {
    Shared_State state;
    Fill_Default_Texts(state);
    const struct {
        int index;
        long long count;
        const char* expected;
    } cases[] = {
        {1512, 1, "Nothing was changed: 1 cell cannot take its value."},
        {1512, 2, "Nothing was changed: 2 cells cannot take their values."},
        {1512, 0, "Nothing was changed: 0 cells cannot take their values."},
        {1540, 1, "... and 1 more cell."},
        {1540, 11, "... and 11 more cells."},
        {1537, 1, "1 cell replaced"},
        {1537, 21, "21 cells replaced"},
        {1438, 1, "Replace the rows of the list with the 1 row of the file?"},
        {1438, 250, "Replace the rows of the list with the 250 rows of the file?"},
        {2879, 1, "Replace the Topics of the shown table with the 1 row of the file?"},
        {2879, -1, "Replace the Topics of the shown table with the -1 rows of the file?"},
        // A text without a singular twin stays itself.
        {1428, 1, "Are you sure to delete the Row number 1"},
    };
    for (const auto& c : cases) EXPECT_EQ(Count_Text(state, c.index, c.count), c.expected) << c.index;
    // Count_Text_Index maps a plural's index and a count to the index to show: 958 with 1 gives
    // 1705, and with 2 it stays 958.
    EXPECT_EQ(Count_Text_Index(958, 1), 1705);
    EXPECT_EQ(Count_Text_Index(958, 2), 958);
}

TEST(Count_Texts, Each_Singular_Is_A_Text_Of_Its_Own_With_The_Plurals_Placeholders) {
    // Each singular must exist, differ from its plural and carry the same placeholders, so it can
    // be filled with the plural's values.
    for (const Count_Text_Pair& pair : Count_Text_Pairs()) {
        const char* plural = Default_Text_Of(pair.plural);
        const char* singular = Default_Text_Of(pair.singular);
        ASSERT_TRUE(plural && singular) << pair.plural;
        EXPECT_NE(std::string(plural), singular);
        EXPECT_EQ(Placeholders(plural), Placeholders(singular)) << singular;
    }
}

// A shipped translation of a count message also translates its singular, so one never reads
// English in the middle of another language.
TEST(Count_Texts, Every_Shipped_Language_Translates_Both_Forms) {
    Shared_State english;
    Fill_Default_Texts(english);
    int languages = 0;
    // Loads each .lng file from the source folder over the English defaults. A count pair is
    // checked only where its plural was translated, and then its singular must be translated too,
    // with matching placeholders.
    for (const auto& entry : std::filesystem::directory_iterator(CFR117_LANG_SOURCE_DIR)) {
        if (entry.path().extension() != ".lng") continue;
        ++languages;
        Shared_State state;
        Fill_Default_Texts(state);
        Load_Language_File(entry.path(), state);
        const std::string name = entry.path().filename().string();
        for (const Count_Text_Pair& pair : Count_Text_Pairs()) {
            // An untranslated plural falls back to English, where the English singular beside it
            // is consistent.
            if (state.Text(pair.plural) == english.Text(pair.plural)) continue;
            EXPECT_NE(state.Text(pair.singular), english.Text(pair.singular)) << name << " " << pair.singular;
            EXPECT_EQ(Placeholders(state.Text(pair.singular)), Placeholders(state.Text(pair.plural)))
                << name << " " << pair.singular;
        }
        // "No" is also Italian.
        EXPECT_NE(state.Text(Message_Button_Yes), english.Text(Message_Button_Yes)) << name;
    }
    // Pins the number of shipped languages, so the test fails if a file is lost or added.
    EXPECT_EQ(languages, 3);
}

// Y and N answer a question: every button text has a mnemonic, and one that lacks it gets one.
TEST(Count_Texts, Message_Buttons_Keep_A_Mnemonic) {
    // A single & before a character marks a mnemonic, and && is a literal ampersand. So "Save &&
    // Close" has none and gets & before its first letter. The & goes before the first character
    // that is not a blank, which may be multi-byte. Empty, "&" and "&&" stay as they are.
    const struct {
        const char* caption;
        bool has;
        const char* shown;
    } cases[] = {
        {"&Yes", true, "&Yes"},
        {"Yes", false, "&Yes"},
        {"Ja", false, "&Ja"},
        {"S\xC3\xAC", false, "&S\xC3\xAC"},
        {"\xC3\x9C"
         "bernehmen",
         false,
         "&\xC3\x9C"
         "bernehmen"},
        {"Save && Close", false, "&Save && Close"},
        {"Y&es", true, "Y&es"},
        {" No", false, " &No"},
        {"", false, ""},
        {"&", false, "&"},
        {"&&", false, "&&"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Has_Mnemonic(c.caption), c.has) << c.caption;
        EXPECT_EQ(Button_Caption(c.caption), c.shown) << c.caption;
    }

    // The English button texts must all carry a mnemonic, and so must each language's texts after
    // loading.
    for (const int index : Message_Button_Texts) EXPECT_TRUE(Has_Mnemonic(Default_Text_Of(index))) << index;
    int languages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(CFR117_LANG_SOURCE_DIR)) {
        if (entry.path().extension() != ".lng") continue;
        ++languages;
        Shared_State state;
        Fill_Default_Texts(state);
        Load_Language_File(entry.path(), state);
        for (const int index : Message_Button_Texts)
            EXPECT_TRUE(Has_Mnemonic(state.Text(index))) << entry.path().filename().string() << " " << index;
    }
    EXPECT_EQ(languages, 3);

    const Lang_Check plain = Check_Language("STR1706 = Ja\nSTR1707 = &Nein\n");
    int warned = 0;
    for (const Lang_Finding& finding : plain.findings)
        if (finding.message.find("without a mnemonic") != std::string::npos) {
            ++warned;
            EXPECT_EQ(finding.index, 1706);
            EXPECT_EQ(finding.line, 1);
        }
    EXPECT_EQ(warned, 1);
}

TEST(Count_Texts, The_Command_Lines_English_Counts) {
    // Adds s for every count but 1, zero included.
    EXPECT_EQ(English_Count(1, "row"), "1 row");
    EXPECT_EQ(English_Count(0, "error"), "0 errors");
    EXPECT_EQ(English_Count(2, "note"), "2 notes");
    // This one-line file gives exactly one error, so the summary must use the singular "1 error".
    const Lang_Check one_error = Check_Language("STR15 = %d\n");
    EXPECT_NE(Lang_Check_Text(one_error, "x.lng").find("x.lng: 1 error, "), std::string::npos)
        << Lang_Check_Text(one_error, "x.lng");

    // The whole template but text 15: one text stays in English.
    std::string all_but_one = Language_Template();
    // The leading line break makes the search match only at the start of a line.
    const std::size_t line = all_but_one.find("\nSTR15 = ");
    ASSERT_NE(line, std::string::npos);
    // Erases from just after that line break through the line's own break. With line at 100 and
    // the next break at 115, that is 15 characters starting at 101.
    all_but_one.erase(line + 1, all_but_one.find('\n', line + 1) - line);
    EXPECT_NE(Lang_Check_Text(Check_Language(all_but_one), "y.lng")
                  .find("1 text the program shows is not in the file and stays in English: 15"),
              std::string::npos)
        << Lang_Check_Text(Check_Language(all_but_one), "y.lng");
}

// The fleet's tallies and a device's change count read right for one, in German too.
TEST(Count_Texts, Fleet_Counts_Of_One_Are_Singular) {
    // German texts are loaded over English. Fleet_Tally fills in the device count, devices minus
    // failed, and failed: 2 devices with 1 failed give "1 bestanden, 1 fehlgeschlagen". It takes
    // the singular when there is 1 device.
    Shared_State state;
    Fill_Default_Texts(state);
    Load_Language_File(std::filesystem::path(CFR117_LANG_SOURCE_DIR) / "Deutsch.lng", state);
    const struct {
        int text;
        std::size_t devices;
        std::size_t failed;
        const char* expected;
    } cases[] = {
        {2125, 1, 0, "1 Gerät: 1 bestanden, 0 fehlgeschlagen"},
        {2125, 2, 1, "2 Geräte: 1 bestanden, 1 fehlgeschlagen"},
        {2140, 1, 1, "1 Gerät: 0 aktualisiert, 1 nicht aktualisiert"},
        {2140, 3, 0, "3 Geräte: 3 aktualisiert, 0 nicht aktualisiert"},
    };
    for (const auto& c : cases) EXPECT_EQ(Fleet_Tally(state, c.text, c.devices, c.failed), c.expected);
    // Counts 1 and 4 pick the singular and the plural of 2134, and Fill_Text puts the three values
    // into their placeholders in order.
    EXPECT_EQ(Fill_Text(state.Text(Count_Text_Index(2134, 1)), {"t", "anna", "1"}),
              "letzte Aktualisierung t durch anna, seitdem 1 Änderung");
    EXPECT_EQ(Fill_Text(state.Text(Count_Text_Index(2134, 4)), {"t", "anna", "4"}),
              "letzte Aktualisierung t durch anna, seitdem 4 Änderungen");
}

} // namespace
} // namespace cfr
