/*
 * Runs the fleet's three jobs through Fleet_Job: each public job hands a lambda to Guarded, which
 * turns any exception into a failure and names the devices left undone. Every job begins with
 * Checked_First, which checks the whole table and, when it does not pass, fills the result so that
 * nothing else runs. Compile collects devices as Compile_Fleet ends them and tells them in table
 * order, while Update walks the rows one at a time and contacts only devices that the Fleet.csv on
 * disk also lists. Close then writes the closing log lines from the counts each job left in the
 * result.
 */
#include "core/fleet/fleet_job.h"

#include "core/app/file_util.h"
#include "core/app/text_util.h"
#include "core/fleet/fleet_table.h"

#include <algorithm>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

namespace cfr {
namespace {

// Whole percent, rounded down: 3 of 7 gives 42, and a job with nothing asked for counts as
// complete.
int Percent(std::size_t part, std::size_t whole) {
    return whole == 0 ? 100 : static_cast<int>(100 * part / whole);
}

// The devices of the Fleet.csv on disk: a record is only ever written for one of them, so that
// every record can be traced to a saved line of the table.
std::set<std::pair<std::string, std::string>> Saved_Devices(const Fleet& fleet, const Shared_State& state) {
    // When the file cannot be read, its returned table has no rows, so this set is empty and
    // Update contacts no device.
    std::set<std::pair<std::string, std::string>> saved;
    const Fleet_Read read = Read_Fleet_File(Join_Path(fleet.folder, Fleet_File_Name), state);
    // A Fleet holding just the file's table, so the same name and address helpers used on the
    // job's table give pairs that can be compared.
    Fleet file;
    file.table = read.table;
    for (std::size_t row = 0; row < file.table.rows.size(); ++row)
        saved.emplace(Fleet_Device_Name(file, row), Fleet_Device_Address(file, row));
    return saved;
}

} // namespace

// Positions 0 to n-1, for a job over the whole table.
std::vector<std::size_t> All_Fleet_Rows(const Fleet& fleet) {
    std::vector<std::size_t> rows(fleet.table.rows.size());
    for (std::size_t row = 0; row < rows.size(); ++row) rows[row] = row;
    return rows;
}

Fleet_Job::Fleet_Job(Shared_State state_, Fleet fleet_, std::vector<std::size_t> rows_, Events events_)
    : state(std::move(state_)), fleet(std::move(fleet_)), rows(std::move(rows_)), events(std::move(events_)) {
}

void Fleet_Job::Tell(const Fleet_Event& event) const {
    if (events) events(event);
}

template <typename Work> Fleet_Job_Result Fleet_Job::Guarded(Work&& work) {
    Fleet_Job_Result result;
    // Set before the work runs so that, after an exception, the failed count is still taken
    // against every row asked for.
    result.devices = rows.size();
    try {
        work(result);
    } catch (const std::exception& error) {
        result.failure = error.what();
    } catch (...) {
        result.failure = "unknown failure";
    }
    // Only an exception fills failure: check and device failures are reported in the other fields.
    if (!result.failure.empty()) {
        // Whatever was not done is named, so nothing passes for done.
        result.lines.push_back(Fill_Text(state.Text(2206), {result.failure}));
        // A device counts as done only through a successful entry in updates or compiled, matched
        // by name; not_done is rebuilt from scratch, replacing whatever the work appended before
        // it threw.
        std::set<std::string> done_names;
        for (const Device_Update& update : result.updates)
            if (update.ok()) done_names.insert(update.device);
        for (const Device_Compile& compiled : result.compiled)
            if (compiled.ok) done_names.insert(compiled.device);
        result.not_done.clear();
        for (const std::size_t row : rows)
            if (const std::string name = Fleet_Device_Name(fleet, row); !done_names.count(name))
                result.not_done.push_back(name);
        // min keeps the unsigned subtraction from wrapping; e.g. 5 asked and 2 done gives 3
        // failed.
        result.failed = result.devices - std::min(result.done, result.devices);
    }
    return result;
}

// Runs the whole-table check and tells it as one Checked event; returns false, with the result
// already filled as a failed job, when the table does not pass.
bool Fleet_Job::Checked_First(Fleet_Job_Result& result, bool trial_compile) {
    // A compile or an update right after reports each device it cannot compile: the trial compile
    // serves the check alone, where "passed" must mean compilable.
    result.check = Check_Fleet(fleet, state, 0, trial_compile);
    Fleet_Event event;
    event.step = Fleet_Step::Checked;
    event.ok = result.check.ok();
    event.check = &result.check;
    // The tally counts the verdicts of the whole table, not only the rows asked for: 10 devices
    // with 2 failing give a text built from 10 and 2.
    const std::size_t count = result.check.device_ok.size();
    const auto failed = static_cast<std::size_t>(
        std::count(result.check.device_ok.begin(), result.check.device_ok.end(), false));
    event.text = Fleet_Tally(state, 2125, count, failed);
    Tell(event);
    if (result.check.ok()) return true;
    // Nothing is compiled or updated from a table that does not pass the check.
    for (const Fleet_Problem& problem : result.check.problems)
        result.lines.push_back(Fleet_Problem_Text(problem, state));
    result.lines.push_back(event.text);
    result.lines.push_back(state.Text(2129));
    // Every asked-for row is not done and failed, while handled stays 0, since no device went
    // through the job.
    for (const std::size_t row : rows) result.not_done.push_back(Fleet_Device_Name(fleet, row));
    result.failed = rows.size();
    return false;
}

void Fleet_Job::Close(Fleet_Job_Result& result, int tally_text, int stop_text) {
    // A still-running updater outranks a plain stop for the first line, since it is what broke the
    // update loop.
    if (!result.still_running.empty())
        result.lines.push_back(Fill_Text(state.Text(2203), {result.still_running}));
    else if (result.stopped)
        result.lines.push_back(state.Text(stop_text));
    // Covers failed and never-started devices alike: 8 asked, 5 done and 2 updater errors fill
    // text 2202 with 8, 5, 2 and 1.
    const std::size_t not_done = result.devices - result.done;
    if (result.updater_failed != 0)
        result.lines.push_back(
            Fill_Text(state.Text(2202), {std::to_string(result.devices), std::to_string(result.done),
                                         std::to_string(result.updater_failed),
                                         std::to_string(not_done - result.updater_failed)}));
    else
        result.lines.push_back(Fleet_Tally(state, tally_text, result.devices, not_done));
}

Fleet_Job_Result Fleet_Job::Check() {
    return Guarded([&](Fleet_Job_Result& result) {
        // The check runs with trial_compile set, so a device passes only if it compiles; then
        // every row counts as done and handled.
        if (!Checked_First(result, true)) return;
        result.done = result.handled = rows.size();
        result.lines.push_back(Fleet_Tally(state, 2125, result.check.device_ok.size(), 0));
    });
}

Fleet_Job_Result Fleet_Job::Compile(unsigned threads) {
    return Guarded([&](Fleet_Job_Result& result) {
        // Checked_First always runs first; a stop requested before compiling closes the job only
        // when the check passed, because a failed check has already filled the result.
        if (!Checked_First(result, false) || stop) {
            if (stop && result.check.ok()) {
                result.stopped = true;
                for (const std::size_t row : rows) result.not_done.push_back(Fleet_Device_Name(fleet, row));
                Close(result, 2125, 2171);
            }
            return;
        }
        // The devices compile on every core and end in any order; the log tells them in table
        // order, each as soon as those before it have ended.
        std::vector<std::optional<Device_Compile>> ended(rows.size());
        // Maps a table row to its position in rows, so a device that ends out of order lands in
        // its own slot.
        std::map<std::size_t, std::size_t> index_of;
        for (std::size_t i = 0; i < rows.size(); ++i) index_of[rows[i]] = i;
        std::size_t next = 0;
        std::size_t handled = 0;
        // Tells each slot from next on that has ended, halting at the first gap: with three
        // devices where the second and third end first, nothing is told until the first ends, then
        // all three at once with overall 33, 66 and 100.
        const auto tell_ready = [&] {
            for (; next < ended.size() && ended[next]; ++next) {
                const Device_Compile& compiled = *ended[next];
                Fleet_Event event;
                event.step = Fleet_Step::Compiled;
                event.row = compiled.row;
                event.device = compiled.device;
                event.ok = compiled.ok;
                event.percent = 100;
                event.overall = Percent(next + 1, rows.size());
                event.text = compiled.device + ": " + Fleet_Compile_Text(compiled, state);
                event.compile = &compiled;
                Tell(event);
            }
        };
        // The callback updates ended, next and handled without a lock because Compile_Fleet calls
        // done one device at a time.
        Compile_Fleet(
            fleet, rows, state, threads,
            [&](const Device_Compile& compiled) {
                // Called one at a time.
                ended[index_of.at(compiled.row)] = compiled;
                ++handled;
                tell_ready();
            },
            &stop);
        // Past a device that never started (a stop), the ones that ended are told in order too.
        for (std::size_t i = next; i < ended.size(); ++i)
            if (ended[i]) {
                Fleet_Event event;
                event.step = Fleet_Step::Compiled;
                event.row = ended[i]->row;
                event.device = ended[i]->device;
                event.ok = ended[i]->ok;
                event.percent = 100;
                // Overall rests on handled here, since next no longer counts how many were told.
                event.overall = Percent(handled, rows.size());
                event.text = ended[i]->device + ": " + Fleet_Compile_Text(*ended[i], state);
                event.compile = &*ended[i];
                Tell(event);
            }
        // A device that failed or never started is not done; only devices that ended enter
        // compiled, kept in table order.
        for (std::size_t i = 0; i < ended.size(); ++i) {
            if (ended[i] && ended[i]->ok) ++result.done;
            if (!ended[i] || !ended[i]->ok) result.not_done.push_back(Fleet_Device_Name(fleet, rows[i]));
            if (ended[i]) result.compiled.push_back(std::move(*ended[i]));
        }
        // Counts ended devices that did not compile; those that never started are neither done nor
        // failed.
        result.failed = result.compiled.size() - result.done;
        result.handled = handled;
        // Fewer ended than asked means the stop kept some from starting.
        result.stopped = handled < rows.size();
        Close(result, 2125, 2171);
    });
}

Fleet_Job_Result Fleet_Job::Update(const Fleet_Update_Options& options, Fleet_Update_Ports ports) {
    return Guarded([&](Fleet_Job_Result& result) {
        if (!Checked_First(result, false)) return;
        // Lets a stop request also end the wait for a running updater, not only the loop between
        // devices.
        ports.updater_wait.stop = &stop;
        // Read once before the loop, from the file on disk rather than from the job's table, which
        // may hold unsaved edits.
        const auto saved = Saved_Devices(fleet, state);
        std::size_t handled = 0;
        for (const std::size_t row : rows) {
            if (stop) {
                result.stopped = true;
                break;
            }
            Device_Update update;
            const std::string device = Fleet_Device_Name(fleet, row);
            const std::string address = Fleet_Device_Address(fleet, row);
            // At least 1 ms, so the progress division below never divides by zero.
            const std::int64_t limit = std::max<std::int64_t>(ports.updater_wait.limit_ms, 1);
            // Kept per device, so the first Waiting event of each new device is never suppressed.
            int last_percent = -1;
            const auto tell_device = [&](Fleet_Step step, int percent, std::string text) {
                Fleet_Event event;
                event.step = step;
                event.row = row;
                event.device = device;
                event.address = address;
                event.percent = percent;
                event.overall = Percent(handled, rows.size());
                event.text = std::move(text);
                Tell(event);
            };
            // A device missing from the saved file, or saved there with another address, gets text
            // 2205 and is not contacted.
            if (!saved.count({device, address})) {
                update.row = row;
                update.device = device;
                update.address = address;
                update.message = state.Text(2205);
            } else {
                // 5% before the update begins; the updater start is told at 20%, and the wait then
                // moves from 20 to 95.
                tell_device(Fleet_Step::Waiting, 5, {});
                update = Update_Fleet_Device(
                    state, fleet, row, options, ports,
                    [&] { tell_device(Fleet_Step::Updater_Started, 20, state.Text(2135)); },
                    [&](std::int64_t elapsed_ms) {
                        // E.g. a limit of 60000 ms and 30000 ms elapsed give 20 + 75 * 30000 /
                        // 60000 = 57; past the limit it stays at 95.
                        const int percent = 20 + static_cast<int>(75 * std::min(elapsed_ms, limit) / limit);
                        // Only changes are told, so repeated progress calls do not flood listeners
                        // with equal events.
                        if (percent == last_percent) return;
                        last_percent = percent;
                        tell_device(Fleet_Step::Waiting, percent, {});
                    });
            }
            ++handled;
            if (update.ok()) ++result.done;
            if (update.updater_failed()) ++result.updater_failed;
            result.updates.push_back(std::move(update));
            // The event points into updates: the pointer holds while listeners run, since only the
            // next push_back may reallocate.
            const Device_Update& told = result.updates.back();
            Fleet_Event event;
            event.step = Fleet_Step::Updated;
            event.row = row;
            event.device = device;
            event.address = address;
            event.ok = told.ok();
            event.percent = 100;
            event.overall = Percent(handled, rows.size());
            event.text = Fleet_Update_Text(told, state);
            event.update = &told;
            Tell(event);
            // The updater takes its one job from beside itself: while one still runs, no other
            // device's job may replace it.
            if (told.left_running()) {
                result.stopped = true;
                // Only this outcome names the device in still_running, which Close reports ahead
                // of the stop text.
                if (told.outcome == Update_Outcome::Updater_Still_Running) result.still_running = device;
                break;
            }
        }
        // Matched by row: a row never reached, or one whose update failed, is not done, in the
        // order of rows.
        for (const std::size_t row : rows) {
            const auto it = std::find_if(result.updates.begin(), result.updates.end(),
                                         [&](const Device_Update& u) { return u.row == row; });
            if (it == result.updates.end() || !it->ok())
                result.not_done.push_back(Fleet_Device_Name(fleet, row));
        }
        // Counts devices that went through and failed, unsaved ones included.
        result.failed = result.updates.size() - result.done;
        result.handled = handled;
        Close(result, 2140, 2141);
    });
}

} // namespace cfr
