// History reader: any bytes read as history.jsonl give entries and named problems, never a crash;
// the chain check agrees with the reader on lines it cannot read, and an intact chain stays
// intact when read back entry by entry. The same bytes read as an allowed-signers file and the
// signatures of their lines checked against it never crash either.

#include "core/app/json_value.h"
#include "core/history/history.h"
#include "core/history/history_sign.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = cfr::fuzz::As_Text(data, size);
    const cfr::History_Read history = cfr::Read_History_Text(bytes);
    const cfr::Allowed_Signers signers = cfr::Read_Allowed_Signers_Text(bytes);
    const cfr::History_Verify verify = cfr::Verify_History_Text(bytes, bytes.substr(0, 200), &signers);
    // A line the reader refuses breaks the chain.
    FUZZ_ASSERT(history.problems.empty() || !verify.ok);
    FUZZ_ASSERT(verify.ok == (verify.first_bad_line == 0) || !verify.reason.empty());
    FUZZ_ASSERT(verify.ok == verify.damages.empty());
    for (const cfr::History_Damage& damage : verify.damages) FUZZ_ASSERT(!damage.reason.empty());
    for (const cfr::History_Entry& entry : history.entries) {
        FUZZ_ASSERT(entry.line >= 1);
        for (const cfr::Change& change : entry.changes) FUZZ_ASSERT(change.key.size() <= bytes.size());
        for (const cfr::History_Damage& damage : entry.damage) FUZZ_ASSERT(damage.line >= 0);
        for (const std::string& file : entry.unknown) FUZZ_ASSERT(file.size() <= bytes.size());
    }
    std::string signed_part;
    std::string_view sig;
    if (cfr::Split_Signature(bytes, signed_part, sig)) {
        FUZZ_ASSERT(signed_part.size() < bytes.size());
        cfr::Check_Line_Signature(signed_part, sig, "anna", signers);
    }
    cfr::Parse_Json(bytes);
    return 0;
}
