// The fleet: check and compile of 500 devices made from the largest configuration (250 variables,
// 512 publish and 512 subscribe rules with the line's name in every topic, three 4 KB TLS texts),
// beside 500 single compiles of one configuration in one process. Floors: under 3 s, and at most
// 1.5 times the single compiles.

#include "core/fleet/fleet.h"
#include "core/fleet/fleet_compile.h"
#include "core/fleet/fleet_update.h"
#include "core/image/USaveBincc.h"
#include "core/lang/text_table.h"
#include "core/update/icmp_echo_client.h"

#include "bench_project.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int Devices = 500;

class Fleet_Project : public bench::Temp_Project {
public:
    Fleet_Project() : Temp_Project("cfr117-bench-fleet") {
        Write("ParGen.xml", bench::Large_Par_Gen("{{Device}}", "gw-{{Line}}"));
        Write("OPC_UA_Server.xml", bench::Large_Variables());
        Write("MQTT_Set_Topic.xml",
              bench::Topics_File(bench::Publish_Rows(512, "plant/{{Line}}/", 40),
                                 bench::Subscribe_Rows(512, "plant/{{Line}}/set/", 40)));
        std::string table = "Device,Address,Line,OPC_UA_Server_IP\r\n";
        for (int i = 0; i < Devices; ++i)
            table += "GW" + std::to_string(i) + ",10.1." + std::to_string(i / 250) + "." +
                     std::to_string(i % 250 + 1) + ",L" + std::to_string(i) + ",10.2." +
                     std::to_string(i / 250) + "." + std::to_string(i % 250 + 1) + "\r\n";
        Write("Fleet.csv", table);
    }
};

const Fleet_Project& Project() {
    static const Fleet_Project project;
    return project;
}

const cfr::Shared_State& English() {
    static const cfr::Shared_State state = [] {
        cfr::Shared_State s;
        cfr::Fill_Default_Texts(s);
        return s;
    }();
    return state;
}

// Load, check every device and the fleet, compile every device into fleet/<Device>/.
double Fleet_Check_And_Compile() {
    const auto start = std::chrono::steady_clock::now();
    const cfr::Fleet_Load load = cfr::Load_Fleet(Project().Path(), English());
    // As `fleet compile` checks: the compile below is the trial.
    const cfr::Fleet_Check checked = cfr::Check_Fleet(load.fleet, English(), 0, false);
    if (!load.problems.empty() || !checked.ok()) std::abort();
    std::vector<std::size_t> rows(load.fleet.table.rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = i;
    for (const auto& compiled : cfr::Compile_Fleet(load.fleet, rows, English()))
        if (!compiled.ok) std::abort();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The baseline: the 500 devices' configurations, as if made by hand, each compiled and saved in
// its own folder by one compiler, one after the other (the folders the fleet's compile wrote).
double Single_Compiles() {
    static cfr::USaveBincc compiler;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < Devices; ++i) {
        const std::string device = Project().Path() + "/fleet/GW" + std::to_string(i);
        if (!compiler.Compile_Device_Image(cfr::Project_Image_Files(device)).ok ||
            !compiler.Save_Device_Image(device).ok)
            std::abort();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Beside it, for the record: the first device's folder compiled 500 times (hot files, one folder).
double Same_Folder_Compiles() {
    static cfr::USaveBincc compiler;
    const std::string device = Project().Path() + "/fleet/GW0";
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < Devices; ++i)
        if (!compiler.Compile_Device_Image(cfr::Project_Image_Files(device)).ok ||
            !compiler.Save_Device_Image(device).ok)
            std::abort();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Fleet_500_Check_And_Compile(benchmark::State& state) {
    double fleet = 0, single = 0, same_folder = 0;
    for (auto _ : state) {
        fleet += Fleet_Check_And_Compile();
        single += Single_Compiles();
        same_folder += Same_Folder_Compiles();
    }
    state.counters["one_folder_500_s"] = same_folder / static_cast<double>(state.iterations());
    const auto n = static_cast<double>(state.iterations());
    state.counters["fleet_s"] = fleet / n;
    state.counters["floor_s"] = 3.0;
    state.counters["single_500_s"] = single / n;
    state.counters["ratio"] = fleet / single;
    state.counters["ratio_floor"] = 1.5;
}
BENCHMARK(BM_Fleet_500_Check_And_Compile)->Unit(benchmark::kSecond)->Iterations(2);

// status --ping of 200 gateways on loopback addresses (127.0.0.1 to 127.0.0.200): every check at
// once. Floor: under 6 s (one silent gateway alone takes the check's 5 s).
void BM_Fleet_Ping_200_Loopback(benchmark::State& state) {
    std::vector<cfr::Device_Status> devices(200);
    for (std::size_t i = 0; i < devices.size(); ++i) devices[i].address = "127.0.0." + std::to_string(i + 1);
    cfr::Steady_Clock clock;
    double seconds = 0;
    int answered = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        cfr::Ping_Devices(
            devices, [] { return std::make_unique<cfr::Icmp_Echo_Client>(); }, clock);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        answered = static_cast<int>(std::count_if(
            devices.begin(), devices.end(), [](const cfr::Device_Status& d) { return d.answers == true; }));
    }
    state.counters["ping_200_s"] = seconds / static_cast<double>(state.iterations());
    state.counters["floor_s"] = 6.0;
    state.counters["answered"] = answered;
}
BENCHMARK(BM_Fleet_Ping_200_Loopback)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
