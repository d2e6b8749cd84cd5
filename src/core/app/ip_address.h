#pragma once

#include <array>
#include <string>
#include <string_view>

namespace cfr {

struct IP_Address_Check {
    bool ok = false;
    std::array<std::string, 4> octets; // trimmed, as found ("010" stays "010")
};

// Splits a dotted IPv4 text into its four octet texts and accepts it when each is 0..255.
IP_Address_Check Check_IP_Address(std::string_view text);

} // namespace cfr
