#pragma once
// What makes two rows of a fleet one gateway or one folder: device names compared as the disks
// compare them (letter case folded beyond ASCII), addresses compared as numbers, whatever their
// spelling. Also the rules a device name must meet to be a folder on every disk.

#include "core/app/shared_state.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cfr {

// A device folder is built as ".<Device>.new" beside its place: the name leaves room for that
// within the 255 bytes a file name may have on Linux disks.
inline constexpr std::size_t Fleet_Device_Name_Max = 250;

// The name with its letters made lower case: ASCII, and the case pairs of Latin-1 Supplement,
// Latin Extended-A, Greek and Cyrillic (a table of our own, not full Unicode folding: other
// scripts and decomposed accents are compared as they stand).
std::string Fold_Device_Name(std::string_view name);

// What is wrong with a (trimmed) device name as a folder name on every disk, or empty: no name,
// characters Windows refuses or control characters, a leading dot, too long, a name Windows
// reserves (CON, PRN, AUX, NUL, COM1-9, LPT1-9, also with an extension), a trailing dot.
std::string Device_Name_Problem(std::string_view name, const Shared_State& state);

// The address of a fleet's Address cell as the update would send to it: what the echo check's
// parser takes (four decimal parts, no blanks or signs, not 0.x.x.x, multicast or broadcast),
// and no leading zeros, which other programs read as octal ("011" is 9 to them).
std::optional<std::uint32_t> Fleet_Address_Number(std::string_view text);

// Four octet texts read as the compiler reads them; nothing when one is not 0..255.
std::optional<std::uint32_t> Octets_Number(const std::array<std::string, 4>& octets);

std::string Dotted_Address(std::uint32_t address);

} // namespace cfr
