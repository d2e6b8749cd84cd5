/*
 * Compiles fleet devices into their own folders under the configuration. Each device's effective
 * files are written and compiled in a sibling folder named ".<device>.new", which is removed on
 * any failure. Only when everything succeeds does Put_In_Place move the result into the device's
 * folder. Compile_Fleet runs these compiles on Run_Parallel's threads, reports each one as it
 * finishes, and returns them in the order of `rows`.
 */
#include "core/fleet/fleet_compile.h"

#include "core/app/file_util.h"
#include "core/app/text_util.h"
#include "core/fleet/fleet_keys.h"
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

// Puts the compiled folder `built` in the place of `target`. A new device folder is renamed into
// place whole; an existing one keeps whatever else it holds (notes, copies): only the files the
// compile makes are replaced, each whole, and a project file the template no longer has goes.
std::optional<std::string> Put_In_Place(const fs::path& built, const fs::path& target) {
    std::error_code error;
    auto failed = [&](const fs::path& path) { return path.string() + " (" + Reason(error) + ")"; };
    // A device folder that does not exist yet is made by renaming the built folder whole.
    if (!fs::exists(target, error)) {
        fs::rename(built, target, error);
        if (error) return failed(target);
        return std::nullopt;
    }
    // The files that the compile makes are the project files plus each bank file under bin/.
    std::vector<fs::path> made(std::begin(Project_File_Names), std::end(Project_File_Names));
    for (const char* bank : Bank_File_Names) made.push_back(fs::path("bin") / bank);
    fs::create_directories(target / "bin", error);
    if (error) return failed(target / "bin");
    for (const fs::path& file : made) {
        // A file the build lacks is removed from the target, so a project file the template
        // dropped does not stay. The first error ends the move and names that file.
        if (fs::exists(built / file, error))
            fs::rename(built / file, target / file, error);
        else
            fs::remove(target / file, error);
        if (error) return failed(target / file);
    }
    fs::remove_all(built, error);
    return std::nullopt;
}

} // namespace

// The path is the configuration folder, then Fleet_Folder_Name, then the device name.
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
    // The name is checked first, because it becomes a folder name on the line below.
    if (const std::string fault = Device_Name_Problem(outcome.device, state); !fault.empty())
        return fail(fault);

    const fs::path target(outcome.folder);
    // Example: device Line1 builds in ".Line1.new" beside its target folder.
    const fs::path built = target.parent_path() / ("." + outcome.device + ".new");
    std::error_code error;
    // A leftover build from an earlier run is removed first. Only the error from the directory
    // creation is checked.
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
    // A new compiler is made for each device, unlike the thread_local one in the trial compile.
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
    // The device's folder changes only after the files have been written, compiled and saved.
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
    // Rows that are never taken because of `stop` leave their slot empty and are dropped from the
    // result.
    std::vector<std::optional<Device_Compile>> outcomes(rows.size());
    std::mutex report;
    Run_Parallel(
        rows.size(), threads,
        [&](std::size_t i) {
            Device_Compile outcome = Compile_Fleet_Device(fleet, rows[i], state);
            // The lock keeps calls to `done` one at a time, in the order the compiles finish.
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
    // A success names the device's folder; a failure puts text 2127 before the message.
    return compiled.ok ? Fill_Text(state.Text(2126), {compiled.folder}) : state.Text(2127) + compiled.message;
}

} // namespace cfr
