#include "core/app/ip_address.h"

#include "core/app/text_util.h"

namespace cfr {

IP_Address_Check Check_IP_Address(std::string_view text) {
    IP_Address_Check result;
    std::string rest = Trim(text);
    // The first three octets end at the next dot; the fourth takes all that is left, dots included.
    for (int i = 0; i < 3; ++i) {
        const std::size_t dot = rest.find('.');
        if (dot == std::string::npos) return result;
        result.octets[static_cast<std::size_t>(i)] = Trim(std::string_view(rest).substr(0, dot));
        rest = Trim(std::string_view(rest).substr(dot + 1));
    }
    result.octets[3] = rest;
    bool ok = true;
    for (const std::string& octet : result.octets) {
        const int value = To_Int(octet, 1000);
        if (value < 0 || value > 255) ok = false;
    }
    result.ok = ok;
    return result;
}

} // namespace cfr
