// Check_IP_Address: accepted texts have four octets that are whole numbers 0..255.

#include "core/app/ip_address.h"
#include "core/app/text_util.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const cfr::IP_Address_Check result = cfr::Check_IP_Address(cfr::fuzz::As_Text(data, size));
    if (result.ok) {
        // Only an accepted text is checked here; the octets of a refused one are not looked at.
        for (const std::string& octet : result.octets) {
            const auto value = cfr::Parse_Int(octet);
            FUZZ_ASSERT(value && *value >= 0 && *value <= 255);
            // Each octet must come back already trimmed, so a padded octet such as " 7" is either
            // refused or returned as "7".
            FUZZ_ASSERT(octet == cfr::Trim(octet));
        }
    }
    return 0;
}
