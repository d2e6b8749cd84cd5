#pragma once
// The language choice of the software options: the language files found, six to a page, with
// their flag pictures.

#include "core/app/shared_state.h"

#include <string>
#include <vector>

namespace cfr {

inline constexpr int Languages_Per_Page = 6;

// Names (with extension) of the language files in `language_dir` that can be offered: regular,
// readable files ending in ".lng" that are not hidden dot-files, sorted without regard to case.
std::vector<std::string> Create_Lang_List(const std::string& language_dir);
// The union over several folders (see Language_Folders): a name found in more than one is listed
// once; the first folder's file is the one the loader opens.
std::vector<std::string> Create_Lang_List(const std::vector<std::string>& language_dirs);

// What one page of the language list shows.
struct Lang_Page {
    int pages = 1;             // (count + 5) / 6, at least 1
    bool prev_visible = false; // every page but the first
    bool next_visible = false; // every page but the last
    int first_entry = 0;       // list entry shown in slot 1
    int shown_slots = 0;       // slots 1 .. shown_slots hold a language, the others are hidden
};
Lang_Page Update_Lang_Page(int count, int Num_Page);

// Btn_NextClick: the page shown after pressing Next (forward) or Previous.
int Btn_NextClick(int Show_Page, int count, bool forward);

// The list entry of slot `slot` (1 to 6) on page `Show_Page`, or -1 when there is none.
int Lang_Entry(int Show_Page, int slot, int count);

// A list entry without its extension: the language's name.
std::string Language_Of_Entry(const std::string& entry);

// The flag pictures of a language that exist, in the order to try: its own .bmp, then
// DefaultFlag.bmp. None: no picture.
std::vector<std::string> Flag_Files(const std::string& language_dir, const std::string& language);
// Over several folders: the language's own picture from any of them, then DefaultFlag.bmp.
std::vector<std::string> Flag_Files(const std::vector<std::string>& language_dirs,
                                    const std::string& language);

// Texts of the language page, from the text table.
std::string Selected_Language_Text(const Shared_State& state, const std::string& Language_In_Use);
std::string Lang_Page_Text(const Shared_State& state, int Num_Page, int pages);
std::string Change_Language_Question(const Shared_State& state, const std::string& from,
                                     const std::string& to);

} // namespace cfr
