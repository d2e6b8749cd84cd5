#include "core/fleet/fleet_keys.h"

#include "core/app/file_util.h"
#include "core/app/text_util.h"
#include "core/update/icmp_echo_client.h"

#include <algorithm>
#include <array>

namespace cfr {
namespace {

// Upper case letters and how far their lower case stands: every code point of [first, last]
// (every second one when step is 2) has its lower case at code + delta.
struct Case_Range {
    char32_t first, last;
    int step;
    int delta;
};

constexpr Case_Range Case_Ranges[] = {
    {0x41, 0x5A, 1, 32},     // A-Z
    {0xC0, 0xD6, 1, 32},     // À-Ö
    {0xD8, 0xDE, 1, 32},     // Ø-Þ
    {0x100, 0x12E, 2, 1},    // Ā-Į
    {0x132, 0x136, 2, 1},    // Ĳ-Ķ (İ and ı are left: their pairs are i and I)
    {0x139, 0x147, 2, 1},    // Ĺ-Ň
    {0x14A, 0x176, 2, 1},    // Ŋ-Ŷ
    {0x178, 0x178, 1, -121}, // Ÿ to ÿ
    {0x179, 0x17D, 2, 1},    // Ź-Ž
    {0x386, 0x386, 1, 38},   // Ά
    {0x388, 0x38A, 1, 37},   // Έ-Ί
    {0x38C, 0x38C, 1, 64},   // Ό
    {0x38E, 0x38F, 1, 63},   // Ύ-Ώ
    {0x391, 0x3A1, 1, 32},   // Α-Ρ
    {0x3A3, 0x3AB, 1, 32},   // Σ-Ϋ
    {0x3C2, 0x3C2, 1, 1},    // final ς is σ
    {0x3D8, 0x3EE, 2, 1},    // Ϙ-Ϯ
    {0x400, 0x40F, 1, 80},   // Ѐ-Џ
    {0x410, 0x42F, 1, 32},   // А-Я
    {0x460, 0x480, 2, 1},    // Ѡ-Ҁ
    {0x48A, 0x4BE, 2, 1},    // Ҋ-Ҿ
    {0x4C0, 0x4C0, 1, 15},   // Ӏ
    {0x4C1, 0x4CD, 2, 1},    // Ӂ-Ӎ
    {0x4D0, 0x52E, 2, 1},    // Ӑ-Ԯ
};

char32_t Lower_Code(char32_t code) {
    for (const Case_Range& range : Case_Ranges)
        if (code >= range.first && code <= range.last && (code - range.first) % range.step == 0)
            return static_cast<char32_t>(static_cast<int>(code) + range.delta);
    return code;
}

// The next code point of valid UTF-8 text (the fleet table is checked to be UTF-8); a stray byte
// stands for itself.
char32_t Next_Code(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length == 1 || at + length > text.size()) return byte(at++);
    char32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) code = code << 6 | (byte(at + i) & 0x3F);
    at += length;
    return code;
}

// A name that every file system takes as a folder name.
bool Folder_Name_Usable(std::string_view name) {
    if (name.empty() || name.front() == '.' || !Is_Plain_Name(name)) return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F ||
               std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos;
    });
}

// Windows opens a device for these names, with any extension: "CON.txt" is the console.
bool Reserved_On_Windows(std::string_view name) {
    std::string stem = Upper_Ascii(name.substr(0, name.find('.')));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    static constexpr std::string_view reserved[] = {"CON", "PRN", "AUX", "NUL"};
    if (std::find(std::begin(reserved), std::end(reserved), stem) != std::end(reserved)) return true;
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' &&
           stem[3] <= '9';
}

} // namespace

std::string Fold_Device_Name(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t from = at;
        const char32_t code = Next_Code(name, at);
        const char32_t lower = Lower_Code(code);
        if (lower == code)
            out.append(name.substr(from, at - from));
        else
            Append_Utf8(out, lower);
    }
    return out;
}

std::string Device_Name_Problem(std::string_view name, const Shared_State& state) {
    if (name.empty()) return state.Text(2111);
    if (!Folder_Name_Usable(name)) return state.Text(2112);
    if (name.size() > Fleet_Device_Name_Max)
        return Fill_Text(state.Text(2194), {std::to_string(Fleet_Device_Name_Max)});
    if (Reserved_On_Windows(name)) return state.Text(2195);
    // Windows drops a trailing dot or blank: "Line1." would be the folder "Line1".
    if (name.back() == '.' || name.back() == ' ') return state.Text(2196);
    return {};
}

std::optional<std::uint32_t> Fleet_Address_Number(std::string_view text) {
    for (std::size_t at = 0; at < text.size(); ++at)
        if (text[at] == '0' && (at == 0 || text[at - 1] == '.') && at + 1 < text.size() &&
            text[at + 1] != '.')
            return std::nullopt;
    return Parse_IPv4_Address(text);
}

std::optional<std::uint32_t> Octets_Number(const std::array<std::string, 4>& octets) {
    std::uint32_t address = 0;
    for (const std::string& octet : octets) {
        const int value = To_Int(Trim(octet), -1);
        if (value < 0 || value > 255) return std::nullopt;
        address = address << 8 | static_cast<std::uint32_t>(value);
    }
    return address;
}

std::string Dotted_Address(std::uint32_t address) {
    return std::to_string(address >> 24) + "." + std::to_string(address >> 16 & 0xFF) + "." +
           std::to_string(address >> 8 & 0xFF) + "." + std::to_string(address & 0xFF);
}

} // namespace cfr
