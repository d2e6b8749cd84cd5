// The history's texts in the windows come from the text table: what made an entry, table rows
// and a broken chain read in the user's language.

#include "core/diff/diff_report.h"
#include "core/history/history_texts.h"
#include "core/lang/text_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace cfr;

namespace {

// Builds the text table a case reads from: the default texts first, then, when a language file is
// named, that file from the language source folder loaded over them. With nullptr only the
// defaults stay, which the cases below treat as the English texts.
Shared_State Texts(const char* language) {
    Shared_State state;
    Fill_Default_Texts(state);
    if (language) Load_Language_File(std::filesystem::path(CFR117_LANG_SOURCE_DIR) / language, state);
    return state;
}

// A publish change on key plant/t1 between two rows. Equal rows give a title with one number,
// "(row 1)", and different rows give both, "(row 1 -> 3)".
Change Row_Change(int old_row, int new_row) {
    Change change;
    change.section = Diff_Section::Publish;
    change.key = "plant/t1";
    change.old_row = old_row;
    change.new_row = new_row;
    return change;
}

History_Verify Broken(int line, const char* reason) {
    History_Verify verify;
    verify.ok = false;
    verify.first_bad_line = line;
    verify.reason = reason;
    return verify;
}

} // namespace

TEST(History_Texts, Read_In_The_Users_Language) {
    const Shared_State english = Texts(nullptr);
    const Shared_State german = Texts("Deutsch.lng");
    // Each case runs one make call against both tables, so the same call is checked in both
    // languages. A source the table has no text for ("script") passes through as it is. A reason
    // suffix such as "(not JSON)" stays untranslated while "altered" is translated.
    const struct {
        const char* name;
        std::string english;
        std::string german;
        std::function<std::string(const Shared_State&)> make;
    } cases[] = {
        {"saved by a window", "Saved by Parameters window", "Gespeichert von dem Parameterfenster",
         [](const Shared_State& s) { return History_Entry_Title("save", "Parameters window", s); }},
        {"noticed by a command", "Changed outside the program, noticed by check (command line)",
         "Außerhalb des Programms geändert, bemerkt von check (Kommandozeile)",
         [](const Shared_State& s) { return History_Entry_Title("outside", "check (command line)", s); }},
        {"unknown source stays", "Saved by script", "Gespeichert von script",
         [](const Shared_State& s) { return History_Entry_Title("save", "script", s); }},
        {"row", "plant/t1 (row 1)", "plant/t1 (Zeile 1)",
         [](const Shared_State& s) { return Change_Title(Row_Change(1, 1), s); }},
        {"moved row", "plant/t1 (row 1 -> 3)", "plant/t1 (Zeile 1 -> 3)",
         [](const Shared_State& s) { return Change_Title(Row_Change(1, 3), s); }},
        {"altered line", "history.jsonl line 3: altered", "history.jsonl Zeile 3: verändert",
         [](const Shared_State& s) { return History_Verify_Text(Broken(3, "altered"), s); }},
        {"detail kept", "history.jsonl line 2: altered (not JSON)",
         "history.jsonl Zeile 2: verändert (not JSON)",
         [](const Shared_State& s) { return History_Verify_Text(Broken(2, "altered (not JSON)"), s); }},
        {"no line", "entries after the last line were removed",
         "Einträge nach der letzten Zeile wurden entfernt",
         [](const Shared_State& s) {
             return History_Verify_Text(Broken(0, "entries after the last line were removed"), s);
         }},
    };
    for (const auto& c : cases) {
        // All cases share one test, so the trace names the failing case in the message.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.make(english), c.english);
        EXPECT_EQ(c.make(german), c.german);
    }
}
