#pragma once
// The text table: every caption, hint and message by a fixed index, English built in, overlaid
// by the language file LANGUAGE/<Language_Name>.lng.

#include "app/shared_state.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace cfr {

// Clears the table and fills it with the 4200 built-in texts (a single blank where none is set).
void Fill_Default_Texts(Shared_State& state);

// Decodes a language file into lines: UTF-8 or UTF-16 (LE or BE) after a byte-order mark,
// Windows-1252 without one. CR LF, LF and CR all end a line.
std::vector<std::string> Decode_Language_Lines(std::string_view bytes);

// Overlays table entries from the lines of a language file.
void Apply_Language_Lines(const std::vector<std::string>& lines, Text_List& table, int table_size);

// Overlays table entries from a language file; a file that cannot be read changes nothing.
void Load_Language_File(const std::filesystem::path& path, Shared_State& state);

// Defaults, then LANGUAGE/<Language_Name>.lng, or English (and Language_Name becomes "English").
void Load_Language(Shared_State& state);

// The run-time switch: loads `language` over the defaults while Language_Name keeps its value.
void Switch_Language_Texts(Shared_State& state, const std::string& language);

std::string Language_File(const Shared_State& state, const std::string& language);

} // namespace cfr
