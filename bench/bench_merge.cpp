// The merge driver on the largest configuration (250 variables, 2 x 1024 rules), a tenth of the
// rows changed on each side (different rows), beside its floor: reading the three versions of
// both files as the editors read them. Goal: at most 3 times the floor.

#include "core/diff/config_merge.h"
#include "core/lang/text_table.h"
#include "core/tables/mqtt_tables.h"
#include "core/tables/opc_ua_list.h"

#include "bench_project.h"

#include <benchmark/benchmark.h>

namespace {

// Every row of `file` whose index leaves `remainder` modulo 10 gets another mnemonic.
std::string Changed(std::string file, int remainder) {
    std::size_t at = 0;
    for (int row = 0; (at = file.find("Mnemonic=\"", at)) != std::string::npos; ++row) {
        at += 10;
        if (row % 10 == remainder) file.insert(at, "side" + std::to_string(remainder) + "_");
    }
    return file;
}

struct Versions {
    std::string variables[3];
    std::string topics[3];
};

const Versions& Three_Versions() {
    static const Versions versions = [] {
        Versions built;
        const std::string variables = bench::Large_Variables();
        const std::string topics = bench::Topics_File(bench::Publish_Rows(1024, "plant/line1/value/", 48),
                                                      bench::Subscribe_Rows(1024, "plant/line1/set/", 48));
        built.variables[0] = variables;
        built.topics[0] = topics;
        for (int side = 1; side <= 2; ++side) {
            built.variables[side] = Changed(variables, side == 1 ? 0 : 5);
            built.topics[side] = Changed(topics, side == 1 ? 0 : 5);
        }
        return built;
    }();
    return versions;
}

const cfr::Shared_State& English() {
    static const cfr::Shared_State state = [] {
        cfr::Shared_State built;
        cfr::Fill_Default_Texts(built);
        return built;
    }();
    return state;
}

// The floor: the three versions of both files read into the editors' tables.
void BM_Merge_Floor_Read_Three_Versions(benchmark::State& state) {
    const Versions& versions = Three_Versions();
    for (auto _ : state) {
        for (int side = 0; side < 3; ++side) {
            cfr::Rule_Table variables = cfr::OPC_UA_Table();
            benchmark::DoNotOptimize(
                cfr::Load_OPC_UA_Server_Text(variables, versions.variables[side], "x", English()));
            cfr::Rule_Table pub = cfr::Make_MQTT_Table(cfr::MQTT_List::Publish);
            cfr::Rule_Table sub = cfr::Make_MQTT_Table(cfr::MQTT_List::Subscribe);
            benchmark::DoNotOptimize(
                cfr::Load_MQTT_Set_Topic_Text(versions.topics[side], "x", pub, sub, English()));
        }
    }
}
BENCHMARK(BM_Merge_Floor_Read_Three_Versions)->Unit(benchmark::kMillisecond);

void BM_Merge_Two_Branches(benchmark::State& state) {
    const Versions& versions = Three_Versions();
    for (auto _ : state) {
        const cfr::File_Merge variables =
            cfr::Merge_Project_File(versions.variables[0], versions.variables[1], versions.variables[2]);
        const cfr::File_Merge topics =
            cfr::Merge_Project_File(versions.topics[0], versions.topics[1], versions.topics[2]);
        if (!variables.ok || !topics.ok || variables.same_as_ours || topics.same_as_ours) {
            state.SkipWithError("the branches did not merge");
            break;
        }
        benchmark::DoNotOptimize(topics.bytes.size() + variables.bytes.size());
    }
}
BENCHMARK(BM_Merge_Two_Branches)->Unit(benchmark::kMillisecond);

} // namespace
