#pragma once
// Compiling a fleet: each device's effective configuration into FOLDER/fleet/<Device>/, its
// three project files and bin/bank1.bin to bank3.bin, so that every command that takes a
// configuration folder works on a device folder. A device's files are built in a temporary
// folder first: a failure or a stop leaves the previous ones as they were. A new device folder is
// renamed into place whole; in an existing one each compiled file replaces its predecessor whole,
// and nothing else in the folder is touched.

#include "core/app/shared_state.h"
#include "core/fleet/fleet.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace cfr {

struct Device_Compile {
    std::size_t row = 0;
    std::string device;
    std::string folder; // FOLDER/fleet/<Device>
    bool ok = false;
    std::string message; // why it was not compiled
};

std::string Fleet_Device_Folder(const Fleet& fleet, std::size_t row);

// One device. Its previous folder stays as it was when the compile fails.
Device_Compile Compile_Fleet_Device(const Fleet& fleet, std::size_t row, const Shared_State& state);

// The given rows on `threads` threads (0: one per core); one device failing does not stop the
// others. `done` is called once per device as it ends, one call at a time. When `stop` is set,
// the devices already started end and no other starts; those have no entry in the result.
std::vector<Device_Compile> Compile_Fleet(const Fleet& fleet, const std::vector<std::size_t>& rows,
                                          const Shared_State& state, unsigned threads = 0,
                                          const std::function<void(const Device_Compile&)>& done = {},
                                          const std::atomic<bool>* stop = nullptr);

// What the log says of one device compiled: "compiled into FOLDER" (text 2126), or why not (2127).
std::string Fleet_Compile_Text(const Device_Compile& compiled, const Shared_State& state);

} // namespace cfr
