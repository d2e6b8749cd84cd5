#include "core/fleet/fleet_compile.h"

#include "core/app/file_util.h"
#include "core/app/text_util.h"
#include "core/image/USaveBincc.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>

namespace cfr {
namespace {

namespace fs = std::filesystem;

std::string Reason(const std::error_code& error) {
    return error.message();
}

// Replaces `target` by the folder `built`: the old folder steps aside first and comes back if
// the new one cannot take its place.
std::optional<std::string> Put_In_Place(const fs::path& built, const fs::path& target) {
    std::error_code error;
    const fs::path aside = target.parent_path() / ("." + target.filename().string() + ".old");
    fs::remove_all(aside, error);
    const bool had_old = fs::exists(target, error);
    if (had_old) {
        fs::rename(target, aside, error);
        if (error) return target.string() + " (" + Reason(error) + ")";
    }
    fs::rename(built, target, error);
    if (error) {
        const std::string reason = target.string() + " (" + Reason(error) + ")";
        std::error_code ignored;
        if (had_old) fs::rename(aside, target, ignored);
        return reason;
    }
    fs::remove_all(aside, error);
    return std::nullopt;
}

} // namespace

std::string Fleet_Device_Folder(const Fleet& fleet, std::size_t row) {
    return Join_Path(Join_Path(fleet.folder, Fleet_Folder_Name), Fleet_Device_Name(fleet, row));
}

Device_Compile Compile_Fleet_Device(const Fleet& fleet, std::size_t row, const Shared_State& state) {
    Device_Compile outcome;
    outcome.row = row;
    outcome.device = Fleet_Device_Name(fleet, row);
    outcome.folder = Fleet_Device_Folder(fleet, row);
    auto fail = [&](const std::string& reason) {
        outcome.message = reason;
        return outcome;
    };
    if (outcome.device.empty() || outcome.device.front() == '.' || !Is_Plain_Name(outcome.device))
        return fail(state.Text(2112));

    const fs::path target(outcome.folder);
    const fs::path built = target.parent_path() / ("." + outcome.device + ".new");
    std::error_code error;
    fs::remove_all(built, error);
    fs::create_directories(built, error);
    if (error) return fail(state.Text(2128) + built.string() + " (" + Reason(error) + ")");
    auto discard = [&] {
        std::error_code ignored;
        fs::remove_all(built, ignored);
    };

    const Project_Texts effective = Effective_Configuration(fleet, row);
    std::vector<File_Content> files;
    for (int i = 0; i < Project_File_Count; ++i)
        if (const auto& text = effective[static_cast<std::size_t>(i)])
            files.push_back({built / Project_File_Names[i], *text});
    if (const Multi_Save_Result saved = Write_Files_Atomic(files, Durability::Rebuilt_On_Demand); !saved.ok) {
        discard();
        return fail(state.Text(2128) + saved.failed_path.string() + " (" + saved.error + ")");
    }
    USaveBincc compiler;
    if (const Compile_Result compiled = compiler.Compile_Device_Image(Project_Image_Files(built.string()));
        !compiled.ok) {
        discard();
        return fail(compiled.error);
    }
    if (const Multi_Save_Result saved = compiler.Save_Device_Image(built.string()); !saved.ok) {
        discard();
        return fail(state.Text(2128) + saved.failed_path.string() + " (" + saved.error + ")");
    }
    if (const auto failed = Put_In_Place(built, target)) {
        discard();
        return fail(state.Text(2128) + *failed);
    }
    outcome.ok = true;
    return outcome;
}

std::vector<Device_Compile> Compile_Fleet(const Fleet& fleet, const std::vector<std::size_t>& rows,
                                          const Shared_State& state, unsigned threads,
                                          const std::function<void(const Device_Compile&)>& done,
                                          const std::atomic<bool>* stop) {
    std::vector<std::optional<Device_Compile>> outcomes(rows.size());
    std::mutex report;
    Run_Parallel(
        rows.size(), threads,
        [&](std::size_t i) {
            Device_Compile outcome = Compile_Fleet_Device(fleet, rows[i], state);
            const std::lock_guard lock(report);
            if (done) done(outcome);
            outcomes[i] = std::move(outcome);
        },
        stop);
    std::vector<Device_Compile> result;
    for (auto& outcome : outcomes)
        if (outcome) result.push_back(std::move(*outcome));
    return result;
}

std::string Fleet_Compile_Text(const Device_Compile& compiled, const Shared_State& state) {
    return compiled.ok ? Fill_Text(state.Text(2126), {compiled.folder}) : state.Text(2127) + compiled.message;
}

} // namespace cfr
