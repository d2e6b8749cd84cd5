// Conv_Version on any answer of the web server: -1 or a version number of four digits, and the
// decision on the answer agrees with it.

#include "core/app/text_util.h"
#include "core/options/version_check.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = cfr::fuzz::As_Text(data, size);
    const int version = cfr::Conv_Version(text);
    FUZZ_ASSERT(version == -1 || (version >= 0 && version <= 9999));
    // Nothing older than or equal to our own version is news.
    const std::string trimmed = cfr::Trim(text);
    if (cfr::Newer_Version_Answer(text)) FUZZ_ASSERT(cfr::Conv_Version(trimmed) > 1001);
    return 0;
}
