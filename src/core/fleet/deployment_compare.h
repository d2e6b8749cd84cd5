#pragma once
// What a deployment record is compared with: the configuration as it stands, or, for a record of
// a device of the configuration's fleet (its address is in Fleet.csv), that device's effective
// configuration. A fleet template holds placeholders; its devices got their own values.

#include "core/app/shared_state.h"
#include "core/diff/config_diff.h"
#include "core/update/deployments.h"

#include <string>

namespace cfr {

struct Deployment_Comparison {
    std::string device; // the fleet device compared with; empty: the configuration itself
    Config_Diff diff;   // the record's files against the current side
};

Deployment_Comparison Compare_Deployment(const std::string& project_dir, const Deployment_Record& record,
                                         const Shared_State& state);

} // namespace cfr
