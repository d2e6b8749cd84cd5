// The translators' check and template, the shipped translations, and texts with values under a
// translation whose placeholders are wrong.

#include "core/app/text_util.h"
#include "core/lang/lang_check.h"
#include "core/lang/text_groups.h"
#include "core/lang/text_table.h"
#include "test_support.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace cfr {
namespace {

// UTF-8 byte-order mark; the encoding cases show a file without it being read as Windows-1252.
constexpr const char* Bom = "\xEF\xBB\xBF";

// Gives one letter per finding (E, W, or N for any other level) followed by its line, such as "E2
// N0 "; it is used only in failure messages.
std::string Levels(const Lang_Check& check) {
    std::string out;
    for (const Lang_Finding& finding : check.findings) {
        out += finding.level == Lang_Level::Error ? "E" : finding.level == Lang_Level::Warning ? "W" : "N";
        out += std::to_string(finding.line) + " ";
    }
    return out;
}

// Line 1 is a heading, line 2 the line under test; the file-wide note on untranslated texts
// always follows (line 0), and is left out here.
TEST(Lang_Check, Each_Bad_Line_Reports_What_The_Loader_Makes_Of_It) {
    const struct {
        const char* line;
        Lang_Level level;
        const char* says;
    } cases[] = {
        {"STR12 Information", Lang_Level::Error, "no \"=\""},
        {"STRx2 = Info", Lang_Level::Error, "\"x2\" is not a number"},
        {"STR1=Info", Lang_Level::Error, "no index"},
        {"STR 4200 = x", Lang_Level::Error, "outside 0 to 4199"},
        {"STR-1 = x", Lang_Level::Error, "outside 0 to 4199"},
        {"STR12=Info", Lang_Level::Error, "sets text 1 instead of text 12"},
        {"STR1427 = Fehler in Zeile %d!!", Lang_Level::Error,
         "placeholders %d where the English text has %d %d"},
        {"STR1427 = Zeile %d, %d, %d", Lang_Level::Error, "placeholders %d %d %d"},
        {"STR973 = Port %1 ist nicht %1", Lang_Level::Error, "%1 %1 where the English text has %1 %2 %2"},
        {"STR12 = ", Lang_Level::Warning, "no text after \"=\""},
        {"STR12 = /#/ later", Lang_Level::Warning, "no text before the /#/ comment"},
        {"STR9 = Keine Konfiguration geöffnet ", Lang_Level::Warning, "ends with a blank"},
        {"STR317 = zu ¶", Lang_Level::Warning, "starts with a blank"},
        {"STR317 = ¶ zu", Lang_Level::Warning, "ends with a blank"},
        {"STR9 = ¶Keine Konfiguration ¶ geöffnet", Lang_Level::Warning, "\"geöffnet\" after the closing ¶"},
        {"str12 = Info", Lang_Level::Warning, "only \"STR\" in capitals"},
        {"STR6 = Schritt 6", Lang_Level::Note, "not one this program shows"},
        {"STR1720 = x", Lang_Level::Note, "not one this program shows"},
    };
    for (const auto& test_case : cases) {
        SCOPED_TRACE(test_case.line);
        const Lang_Check check =
            Check_Language(std::string(Bom) + "/#/ heading\r\n" + test_case.line + "\r\n");
        ASSERT_GE(check.findings.size(), 2u) << Levels(check);
        const Lang_Finding& finding = check.findings.front();
        EXPECT_EQ(finding.level, test_case.level) << Levels(check);
        EXPECT_EQ(finding.line, 2);
        // A part of the message is matched, not the whole text.
        EXPECT_NE(finding.message.find(test_case.says), std::string::npos) << finding.message;
        // Only the line under test and the untranslated note: nothing else is reported.
        EXPECT_EQ(check.findings.size(), 2u) << Levels(check);
    }
}

TEST(Lang_Check, Good_Lines_Report_Nothing_And_Count_As_Translated) {
    // STR973's English has %1 %2 %2, and "Port %2 statt %1: Test mit %2" has the same set in
    // another order, which passes; likewise both STR1427 texts have two %d.
    const Lang_Check check = Check_Language(std::string(Bom) + "STR9 = ¶Keine Konfiguration geöffnet ¶\n"
                                                               "STR 12 = Information /#/ the hint\n"
                                                               "STR973 = Port %2 statt %1: Test mit %2\n"
                                                               "STR1427 = Zeile %d: Position 0 bis %d\n"
                                                               "Headings and blank lines are ignored\n\n");
    EXPECT_EQ(check.errors, 0) << Levels(check);
    EXPECT_EQ(check.warnings, 0) << Levels(check);
    // None of the four translated indices may be listed as untranslated.
    for (const int index : {9, 12, 973, 1427})
        EXPECT_EQ(std::count(check.untranslated.begin(), check.untranslated.end(), index), 0) << index;
    const std::vector<int> shown = Shown_Texts();
    // The untranslated list plus the four translated texts must make up every shown text that
    // needs translation, so no such text is missed and none is counted twice.
    EXPECT_EQ(check.untranslated.size() + 4,
              static_cast<std::size_t>(std::count_if(
                  shown.begin(), shown.end(), [](int i) { return Needs_Translation(Default_Text_Of(i)); })));
}

TEST(Lang_Check, A_Repeated_Index_Warns_At_The_Later_Line_Which_Wins) {
    const Lang_Check check = Check_Language("STR0 = Anfang\nSTR1 = Schritt 1\nSTR0 = Beginn\n");
    ASSERT_FALSE(check.findings.empty());
    EXPECT_EQ(check.findings[0].level, Lang_Level::Warning);
    EXPECT_EQ(check.findings[0].line, 3);
    EXPECT_NE(check.findings[0].message.find("first on line 1"), std::string::npos);
}

TEST(Lang_Check, Encodings_That_Do_Not_Decode_Cleanly_Are_Warned_With_Their_Line) {
    const struct {
        std::string bytes;
        int warnings;
        int line;
        const char* says;
    } cases[] = {
        {"STR0 = Anfang\nSTR9 = \xB6Keine Konfiguration ge\xF6\x66\x66net \xB6\n", 0, 0, ""}, // Windows-1252
        // Read as Windows-1252, the second byte of "ö" is a pilcrow: the rest of the text is lost too.
        {"STR0 = Anfang\nSTR10 = Keine ge\xC3\xB6\x66\x66net\n", 2, 2, "without a byte-order mark"},
        {"STR0 = Anfang\nSTR10 = \x81\x8D\n", 1, 2, "Windows-1252 does not define"},
        {std::string(Bom) + "STR0 = Anfang\r\nSTR10 = ge\xF6\x66\x66net\r\n", 1, 2, "not UTF-8"},
        {std::string("\xFF\xFE") + std::string("S\0\n\0S\0\0\xD8\n\0", 10), 1, 2, "surrogate"},
        {std::string("\xFF\xFE") + std::string("S\0T\0R\0", 6) + "\x30", 1, 1, "half a character"},
        {std::string("S\0T\0R\0", 6), 1, 1, "UTF-16 without a byte-order mark"},
    };
    // A case expecting no warnings checks only the count.
    for (const auto& test_case : cases) {
        SCOPED_TRACE(test_case.says);
        const Lang_Check check = Check_Language(test_case.bytes);
        EXPECT_EQ(check.warnings, test_case.warnings) << Levels(check);
        if (test_case.warnings == 0) continue;
        // The first warning must carry the expected line and message.
        const auto warning =
            std::find_if(check.findings.begin(), check.findings.end(),
                         [](const Lang_Finding& f) { return f.level == Lang_Level::Warning; });
        ASSERT_NE(warning, check.findings.end());
        EXPECT_EQ(warning->line, test_case.line);
        EXPECT_NE(warning->message.find(test_case.says), std::string::npos) << warning->message;
    }
}

TEST(Lang_Template, Restores_Every_Built_In_Text_And_Passes_The_Check) {
    // Every entry starts as "x", so a shown text the template does not set would keep "x" and fail
    // the comparison below.
    Text_List table(Default_Text_Table_Size, "x");
    const std::string file = Language_Template();
    // The template is decoded and applied the way a language file is, over a table of
    // Default_Text_Table_Size entries.
    Apply_Language_Lines(Decode_Language_Lines(file), table, Default_Text_Table_Size);
    for (const int index : Shown_Texts())
        EXPECT_EQ(table[static_cast<std::size_t>(index)], Default_Text_Of(index)) << index;
    const Lang_Check check = Check_Language(file);
    // Lang_Check_Text gives the report, used here as the failure message.
    EXPECT_EQ(check.errors + check.warnings, 0) << Lang_Check_Text(check, "template");
    EXPECT_TRUE(check.untranslated.empty());
    // Grouped by window: the main window's heading comes before its first text.
    EXPECT_LT(file.find("/#/ 0-99 Main window\nSTR0 = Begin\n"), file.find("STR100 = "));
    // The ¶ marks of the English text are kept in the template.
    EXPECT_NE(file.find("STR9 = ¶None Configuration Opened ¶\n"), std::string::npos);
}

// Exit code 2 for a missing argument, an absent file, a folder, an unknown option or a template
// path that cannot be written; 1 when the check finds an error; 0 otherwise.
TEST(Lang_Cli, Exit_Codes_Reports_And_The_Template_File) {
    test::Temp_Dir dir;
    test::Write_Text(dir / "good.lng", std::string(Bom) + "STR0 = Anfang\n");
    test::Write_Text(dir / "bad.lng", "STR0 = Anfang\nSTR1427 = Zeile %d\n");
    const struct {
        std::vector<std::string> args;
        int exit_code;
        std::string out; // what standard output starts with
    } cases[] = {
        {{"lang"}, 2, ""},
        {{"lang", "check"}, 2, ""},
        {{"lang", "check", (dir / "absent.lng").string()}, 2, ""},
        {{"lang", "check", dir.str()}, 2, ""},
        {{"lang", "check", (dir / "good.lng").string(), "--xml"}, 2, ""},
        {{"lang", "check", (dir / "good.lng").string()}, 0, (dir / "good.lng").string()},
        {{"lang", "check", (dir / "bad.lng").string()}, 1, (dir / "bad.lng").string() + ":2: error: "},
        {{"lang", "check", (dir / "bad.lng").string(), "--json"}, 1, "{\"file\": "},
        {{"lang", "template", (dir / "new.lng").string()}, 0, ""},
        {{"lang", "template", (dir / "absent" / "new.lng").string()}, 2, ""},
    };
    for (const auto& test_case : cases) {
        SCOPED_TRACE(test_case.args.back());
        const test::Run_Result result = test::Run_Cli(test_case.args);
        EXPECT_EQ(result.exit_code, test_case.exit_code) << result.out << result.err;
        EXPECT_TRUE(result.out.starts_with(test_case.out)) << result.out;
        // Standard error has text exactly when the exit code is 2.
        EXPECT_EQ(result.err.empty(), result.exit_code != 2) << result.err;
    }
    // The template file holds Language_Template(), and without a path the template goes to
    // standard output.
    EXPECT_EQ(test::Read_Text(dir / "new.lng"), Language_Template());
    EXPECT_EQ(test::Run_Cli({"lang", "template"}).out, Language_Template());
}

// The translations that come with the program are complete and clean, as the done criteria ask.
TEST(Lang_Shipped, Every_Translation_Is_Complete_Without_Errors_Or_Warnings) {
    int files = 0;
    // Every .lng file in the folder given by CFR117_LANG_SOURCE_DIR is checked; files with other
    // extensions are skipped.
    for (const auto& entry : std::filesystem::directory_iterator(CFR117_LANG_SOURCE_DIR)) {
        if (entry.path().extension() != ".lng") continue;
        ++files;
        const Lang_Check check = Check_Language(test::Read_Text(entry.path()));
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(check.errors + check.warnings, 0) << Lang_Check_Text(check, name);
        EXPECT_TRUE(check.untranslated.empty()) << Lang_Check_Text(check, name);
    }
    // Exactly three translations must be found, so the loop cannot pass by finding none.
    EXPECT_EQ(files, 3);
}

// Every text that takes values, translated with its placeholders dropped, with placeholders to
// spare and with printf conversions: nothing reads past the values, extra placeholders stay as
// written and values without a place are left out.
std::string Without(std::string text, std::string_view mark) {
    // Each search starts over from the beginning, so a mark formed by an erase is removed too:
    // "%%dd" becomes "%d" and then "".
    for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.erase(at, mark.size());
    return text;
}

TEST(Lang_Placeholders, Texts_With_Values_Survive_Wrong_Placeholders) {
    int texts = 0;
    for (const int index : Shown_Texts()) {
        const std::string english = Default_Text_Of(index);
        // Texts with no placeholder are skipped.
        if (english.find('%') == std::string::npos) continue;
        ++texts;
        SCOPED_TRACE(english);
        // Placeholders no text here fills, and a lone % at the end; they must come out unchanged.
        const std::string extra = " %d %9 %s %n %x %";
        if (english.find("%d") != std::string::npos) {
            // As many values as the English text has places for, as its callers give.
            const std::string missing = Without(english, "%d");
            // Each %d is two characters, so a text that loses 4 characters, such as "Zeile %d:
            // Position 0 bis %d", has 2 places.
            const auto places = (english.size() - missing.size()) / 2;
            const auto format = [&](const std::string& text) {
                // Distinct values, so a value written in the wrong place would show.
                return places == 1   ? Format_Text(text, {1111})
                       : places == 2 ? Format_Text(text, {1111, 2222})
                                     : Format_Text(text, {1111, 2222, 3333});
            };
            ASSERT_LE(places, 3u);
            // With no %d left, the values have nowhere to go and are left out.
            EXPECT_EQ(format(missing), missing);
            // The appended placeholders must stay as written and take no value, and nothing reads
            // past the values given.
            EXPECT_EQ(format(english + extra), format(english) + extra);
        } else {
            const std::initializer_list<std::string_view> values = {"AAA", "BBB", "CCC", "DDD",
                                                                    "EEE", "FFF", "GGG"};
            std::string missing = english;
            // Drops every numbered placeholder from %1 to %7.
            for (const char* number : {"%1", "%2", "%3", "%4", "%5", "%6", "%7"})
                missing = Without(missing, number);
            EXPECT_EQ(Fill_Text(missing, values), missing);
            EXPECT_EQ(Fill_Text(english + extra, values), Fill_Text(english, values) + extra);
        }
    }
    // More than 40 texts with a % must be found, so the loop cannot pass by testing nothing.
    EXPECT_GT(texts, 40);
}

} // namespace
} // namespace cfr
