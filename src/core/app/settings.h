#pragma once
// Tessaro.xml beside the program: the last configuration, the device address, the language and
// the four user options, kept between runs.

#include "core/app/file_util.h"
#include "core/app/shared_state.h"

#include <string>

namespace cfr {

std::string Settings_File(const Shared_State& state);

// Reads the settings into the shared values; a missing or unreadable file gives every default.
void Read_Settings(Shared_State& state);
// The same from the file's bytes.
void Read_Settings_Text(std::string_view bytes, Shared_State& state);

// The whole file as it is written: one line, no declaration, UTF-8.
std::string Settings_Document(const Shared_State& state);

// Rewrites the file from the shared values (atomically).
Save_Result Save_Setting(const Shared_State& state);

} // namespace cfr
