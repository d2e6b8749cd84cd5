#pragma once
// The fleet's long jobs: check, check then compile, check then update. One object runs them for
// the Fleet window and for the command alike and tells what happens as events; both only show
// them. A job catches every exception and reports it as its own failure; its stop request also
// ends the wait for an updater (the updater itself goes on).

#include "core/app/shared_state.h"
#include "core/fleet/fleet.h"
#include "core/fleet/fleet_compile.h"
#include "core/fleet/fleet_update.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace cfr {

enum class Fleet_Step {
    Checked,         // the check of the whole table ended (Fleet_Event::check)
    Compiled,        // a device's compile ended; these come in table order
    Updater_Started, // a device answered and its updater started
    Waiting,         // its updater runs: `percent` moves on
    Updated,         // a device's update is over (Fleet_Event::update)
};

struct Fleet_Event {
    Fleet_Step step = Fleet_Step::Checked;
    std::size_t row = 0; // the device's row of the fleet table
    std::string device;
    std::string address;
    bool ok = false;  // Checked: the table passed; Compiled, Updated: the device is done as asked
    int percent = 0;  // the device's progress
    int overall = 0;  // the job's progress: 100 only once every device asked for was done
    std::string text; // the log's line for it
    const Fleet_Check* check = nullptr;      // Checked
    const Device_Compile* compile = nullptr; // Compiled
    const Device_Update* update = nullptr;   // Updated
};

struct Fleet_Job_Result {
    Fleet_Check check;                 // the check that came first
    std::size_t devices = 0;           // asked for
    std::size_t handled = 0;           // went through the job, done or failed; the rest never started
    std::size_t done = 0;              // done as asked (passed, compiled, updated)
    std::size_t failed = 0;            // handled and failed: not among `done`
    std::size_t updater_failed = 0;    // of `failed`: the updater ended with an error
    bool stopped = false;              // the stop request (or an updater still running) ended it early
    std::string still_running;         // the device whose updater still runs at the limit
    std::string failure;               // an exception ended the job: why
    std::vector<std::string> not_done; // every device asked for and not done, in table order
    std::vector<std::string> lines;    // the log's closing lines: why it stopped, the tally
    std::vector<Device_Compile> compiled;
    std::vector<Device_Update> updates;
};

class Fleet_Job {
public:
    using Events = std::function<void(const Fleet_Event&)>;

    // `rows` are the devices to compile or update; the check always covers the whole table.
    Fleet_Job(Shared_State state, Fleet fleet, std::vector<std::size_t> rows, Events events = {});

    // Any thread: ends the job after the device in hand and ends the wait for its updater.
    void Request_Stop() { stop = true; }
    bool Stop_Requested() const { return stop; }

    Fleet_Job_Result Check();
    Fleet_Job_Result Compile(unsigned threads = 0);
    // One device after the other: the next starts only once the updater of the last has ended.
    Fleet_Job_Result Update(const Fleet_Update_Options& options, Fleet_Update_Ports ports);

    const Fleet& Fleet_Table() const { return fleet; }
    const std::vector<std::size_t>& Rows() const { return rows; }

private:
    template <typename Work> Fleet_Job_Result Guarded(Work&& work);
    bool Checked_First(Fleet_Job_Result& result, bool trial_compile);
    void Close(Fleet_Job_Result& result, int tally_text, int stop_text);
    void Tell(const Fleet_Event& event) const;

    Shared_State state;
    Fleet fleet;
    std::vector<std::size_t> rows;
    Events events;
    std::atomic<bool> stop{false};
};

// Every row of a fleet, in table order.
std::vector<std::size_t> All_Fleet_Rows(const Fleet& fleet);

} // namespace cfr
