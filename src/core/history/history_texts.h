#pragma once
// The history's texts for the windows, in the user's language.

#include "core/app/shared_state.h"
#include "core/diff/change_report.h"
#include "core/history/history.h"

#include <string>

namespace cfr {

// The configuration as it stands, as one side of a comparison: named with the time and user of
// its last history entry, so that both sides of every comparison say when and by whom.
Report_Side Configuration_Side(const std::string& project_dir, const std::string& name);

// "history.jsonl line 3: altered" for a broken chain.
std::string History_Verify_Text(const History_Verify& verify, const Shared_State& state);

} // namespace cfr
