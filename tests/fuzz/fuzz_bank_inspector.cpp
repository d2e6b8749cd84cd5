// The bank inspector on any bytes: three banks split from the input at a marker (fewer parts
// leave the later banks missing). Every field it reports lies inside its bank, every text it
// follows is no longer than its bank, and both reports can be produced.

#include "core/image/bank_inspector.h"
#include "support.h"

#include <array>
#include <memory>
#include <optional>

namespace {

constexpr std::string_view Marker = "\n=BANK=\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest = cfr::fuzz::As_Text(data, size);
    std::array<std::optional<std::string>, 3> banks;
    for (std::size_t i = 0; i < banks.size() && !rest.empty(); ++i) {
        const std::size_t end = rest.find(Marker);
        banks[i] = std::string(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + Marker.size());
    }

    const cfr::Inspection inspection = cfr::Inspect_Banks(banks);
    for (std::size_t i = 0; i < banks.size(); ++i) {
        const cfr::Inspected_Bank& bank = inspection.banks[i];
        FUZZ_ASSERT(bank.present == banks[i].has_value());
        if (!bank.present) {
            FUZZ_ASSERT(bank.fields.empty());
            continue;
        }
        FUZZ_ASSERT(bank.size == banks[i]->size());
        for (const cfr::Inspected_Field& field : bank.fields) {
            FUZZ_ASSERT(field.offset < bank.size);
            // A bank-2 text shows each byte as at most two UTF-8 bytes, others at most as three.
            if (field.text) FUZZ_ASSERT(field.text->size() <= 3 * bank.size);
        }
    }
    FUZZ_ASSERT(inspection.Consistent() == inspection.problems.empty());
    const std::string json = cfr::Inspection_Json(inspection);
    FUZZ_ASSERT(json.find(inspection.Consistent() ? "\"consistent\": true" : "\"consistent\": false") !=
                std::string::npos);
    (void)cfr::Inspection_Text(inspection);
    return 0;
}
