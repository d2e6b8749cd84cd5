// Merge driver: any three versions (base, ours, theirs, split at a line "=FILE=") merge, conflict
// or are refused with a reason, never crash. A merged project file reads back whole and merges
// with itself to itself; a file merged with an unchanged other side stays ours; two histories
// that merge give a chain that verifies.

#include "core/diff/config_diff.h"
#include "core/diff/config_merge.h"
#include "core/history/history_merge.h"
#include "support.h"

#include <array>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = cfr::fuzz::As_Text(data, size);
    constexpr std::string_view Marker = "\n=FILE=\n";
    std::array<std::string_view, 3> sides;
    for (std::string_view& side : sides) {
        const std::size_t end = input.find(Marker);
        side = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + Marker.size());
    }
    const auto& [base, ours, theirs] = sides;

    const cfr::File_Merge merged = cfr::Merge_Project_File(base, ours, theirs);
    FUZZ_ASSERT(!merged.ok || (merged.conflicts.empty() && merged.error.empty()));
    FUZZ_ASSERT(merged.ok || !merged.conflicts.empty() || !merged.error.empty());
    if (merged.ok && !merged.same_as_ours) {
        const std::string bytes = merged.bytes;
        const cfr::File_Merge again = cfr::Merge_Project_File(base, bytes, bytes);
        FUZZ_ASSERT(again.ok && again.same_as_ours);
        FUZZ_ASSERT(cfr::Merge_Project_File(bytes, bytes, bytes).same_as_ours);
    }
    // Theirs unchanged from the base: nothing comes from it.
    const cfr::File_Merge unchanged = cfr::Merge_Project_File(base, ours, base);
    FUZZ_ASSERT(!unchanged.ok || unchanged.same_as_ours);

    const cfr::History_Merge history = cfr::Merge_History_Text(ours, theirs);
    if (history.ok && !history.same_as_ours) {
        const cfr::History_Verify verify = cfr::Verify_History_Text(history.bytes);
        FUZZ_ASSERT(verify.ok);
    }
    return 0;
}
