/*
 * Collects the language files that can be offered from one or more folders and sorts them without
 * regard to case. It pages them Languages_Per_Page at a time, with pages counted from 1. It also
 * maps a page's slot to a list entry, finds the flag pictures and builds the page's texts from the
 * text table.
 */
#include "core/options/language_pages.h"

#include "core/app/file_util.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace cfr {
namespace {

char Lower_Ascii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Without regard to a-z case; names that differ only in case keep a fixed order.
bool Less_Ignoring_Case(const std::string& a, const std::string& b) {
    const auto lower_less = [](char x, char y) {
        return static_cast<unsigned char>(Lower_Ascii(x)) < static_cast<unsigned char>(Lower_Ascii(y));
    };
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), lower_less)) return true;
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), lower_less)) return false;
    // Names equal apart from case fall back to plain byte order. This keeps the ordering strict
    // and puts exact duplicates next to each other for std::unique.
    return a < b;
}

bool Offered(const std::filesystem::directory_entry& entry) {
    const std::string name = entry.path().filename().string();
    // Only names that the language loader opens as <language>.lng, and not hidden files.
    if (name.size() <= 4 || !name.ends_with(".lng") || name.front() == '.') return false;
    std::error_code ec;
    if (!entry.is_regular_file(ec)) return false;
    // Opening the file checks that it can be read now; the stream closes again at once.
    return std::ifstream(entry.path(), std::ios::binary).is_open();
}

// Declared here because Create_Lang_List uses it before its definition further down.
void Add_Languages(const std::string& language_dir, std::vector<std::string>& names);

} // namespace

std::vector<std::string> Create_Lang_List(const std::string& language_dir) {
    return Create_Lang_List(std::vector<std::string>{language_dir});
}

std::vector<std::string> Create_Lang_List(const std::vector<std::string>& language_dirs) {
    std::vector<std::string> names;
    for (const std::string& language_dir : language_dirs) Add_Languages(language_dir, names);
    std::sort(names.begin(), names.end(), Less_Ignoring_Case);
    // A name found in several folders appears once; equal names are identical strings, so it does
    // not matter which copy survives.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

namespace {

void Add_Languages(const std::string& language_dir, std::vector<std::string>& names) {
    std::error_code ec;
    std::filesystem::directory_iterator it(language_dir, ec);
    if (ec) return;
    // An error while advancing ends the scan and keeps the names found so far; a folder that
    // cannot be opened adds none.
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        if (Offered(*it)) names.push_back(it->path().filename().string());
    }
}

} // namespace

Lang_Page Update_Lang_Page(int count, int Num_Page) {
    Lang_Page page;
    // An empty list is still one page: the label never says "Page 1 / 0" and Next stays hidden.
    page.pages = std::max(1, (count + Languages_Per_Page - 1) / Languages_Per_Page);
    page.prev_visible = Num_Page != 1;
    page.next_visible = Num_Page != page.pages;
    page.first_entry = Languages_Per_Page * (Num_Page - 1);
    page.shown_slots = std::clamp(count - page.first_entry, 0, Languages_Per_Page);
    return page;
}

int Btn_NextClick(int Show_Page, int count, bool forward) {
    const int pages = Update_Lang_Page(count, Show_Page).pages;
    // On the last page Next, and on the first page Previous, leave the page as it is.
    if (forward) return pages >= Show_Page + 1 ? Show_Page + 1 : Show_Page;
    return Show_Page - 1 > 0 ? Show_Page - 1 : Show_Page;
}

int Lang_Entry(int Show_Page, int slot, int count) {
    if (slot < 1 || slot > Languages_Per_Page) return -1;
    // E.g. page 2, slot 3 gives entry 6 + 3 - 1 = 8, which exists only when count is above 8.
    const int entry = Languages_Per_Page * (Show_Page - 1) + slot - 1;
    return entry >= 0 && entry < count ? entry : -1;
}

std::string Language_Of_Entry(const std::string& entry) {
    // Drops the last four characters, which are ".lng" for every listed name: "Deutsch.lng" gives
    // "Deutsch".
    return entry.size() >= 4 ? entry.substr(0, entry.size() - 4) : std::string();
}

std::vector<std::string> Flag_Files(const std::string& language_dir, const std::string& language) {
    return Flag_Files(std::vector<std::string>{language_dir}, language);
}

std::vector<std::string> Flag_Files(const std::vector<std::string>& language_dirs,
                                    const std::string& language) {
    std::vector<std::string> files;
    // Names form the outer loop, so every folder's own picture of the language comes before any
    // DefaultFlag.bmp.
    for (const std::string& name : {language + ".bmp", std::string("DefaultFlag.bmp")})
        for (const std::string& language_dir : language_dirs) {
            std::string path = Join_Path(language_dir, name);
            if (File_Exists(path)) files.push_back(std::move(path));
        }
    return files;
}

std::string Selected_Language_Text(const Shared_State& state, const std::string& Language_In_Use) {
    return state.Text(304) + Language_In_Use;
}

std::string Lang_Page_Text(const Shared_State& state, int Num_Page, int pages) {
    return state.Text(305) + std::to_string(Num_Page) + state.Text(306) + std::to_string(pages);
}

std::string Change_Language_Question(const Shared_State& state, const std::string& from,
                                     const std::string& to) {
    return state.Text(316) + from + state.Text(317) + to + state.Text(318);
}

} // namespace cfr
