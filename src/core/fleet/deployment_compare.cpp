/*
 * Compares a deployment record's folder with what it would be deployed from now. If the project
 * has a fleet table and a row's trimmed address equals the record's address, that row's effective
 * configuration is used. Otherwise the project folder's own files are used.
 */
#include "core/fleet/deployment_compare.h"

#include "core/fleet/fleet.h"
#include "core/fleet/fleet_table.h"

namespace cfr {

Deployment_Comparison Compare_Deployment(const std::string& project_dir, const Deployment_Record& record,
                                         const Shared_State& state) {
    Deployment_Comparison compared;
    const Configuration_View deployed = Read_Configuration(record.folder);
    // A record with an empty address never matches a row, so it is compared with the project
    // folder even when a fleet exists.
    if (Has_Fleet_File(project_dir) && !record.address.empty()) {
        const Fleet_Load loaded = Load_Fleet(project_dir, state);
        const Fleet& fleet = loaded.fleet;
        for (std::size_t row = 0; row < fleet.table.rows.size(); ++row) {
            if (Fleet_Device_Address(fleet, row) != record.address) continue;
            compared.device = Fleet_Device_Name(fleet, row);
            const Project_Texts effective = Effective_Configuration(fleet, row);
            // These pointers point into `effective`, which stays alive until the diff on the next
            // line has been made.
            const Configuration_Bytes bytes{effective[0] ? &*effective[0] : nullptr,
                                            effective[1] ? &*effective[1] : nullptr,
                                            effective[2] ? &*effective[2] : nullptr};
            compared.diff = Diff_Configurations(deployed, Read_Configuration_Bytes(bytes, compared.device));
            // Only the first row with a matching address is used; any later rows with the same
            // address are ignored.
            return compared;
        }
    }
    compared.diff = Diff_Configurations(deployed, Read_Configuration(project_dir));
    return compared;
}

} // namespace cfr
