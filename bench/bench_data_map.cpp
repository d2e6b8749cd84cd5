// The data map of a full project, 250 variables and 1024 publish and 1024 subscribe rules (goal:
// computing it well under 5 ms), beside reading the same two files into items and pugixml alone
// parsing them; the worst cases where every item shares the same bytes or each starts one byte
// after the other; and the command line's reports.

#include "core/app/xml_util.h"
#include "core/lang/text_table.h"
#include "core/map/data_map_read.h"
#include "core/map/data_map_report.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char* const Types[] = {"Int32", "Float", "Int16", "Double", "String", "Boolean"};
const char* const Lengths[] = {"4", "4", "2", "8", "8", "1"};

// Variables every 8 bytes over the whole array; publish rules on the variables' bytes where
// MQTT reaches; subscribe rules of 2 bytes that wrap around the 1500 bytes of MQTT and so
// overlap one another: every kind of finding, many of them.
class Full_Project {
public:
    Full_Project() {
        std::string pattern = (fs::temp_directory_path() / "cfr117-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        std::string variables;
        for (int i = 0; i < 250; ++i)
            variables += "<row Enable=\"Y\" Type=\"" + std::string(Types[i % 6]) + "\" Position=\"" +
                         std::to_string(8 * i) + "\" Length=\"" + Lengths[i % 6] +
                         "\" Name=\"Line1_Variable_" + std::to_string(i) + "\" ReadWrite=\"" +
                         (i % 3 ? "Read Only" : "Read/Write") + "\" Mnemonic=\"\"/>";
        Write("OPC_UA_Server.xml", "<OPC_UA_Server><OPC_UA_Server_Variables>" + variables +
                                       "</OPC_UA_Server_Variables></OPC_UA_Server><!--SW_VERSION = 1.001-->");
        std::string publish;
        std::string subscribe;
        for (int i = 0; i < 1024; ++i) {
            publish +=
                "<row Topic=\"plant/line1/value/" + std::to_string(i) +
                "\" Retained=\"N\" QoS=\"1\" DataType=\"Int\" Dimension=\"4\" Position=\"" +
                std::to_string((8 * i) % 1496) +
                "\" IPAddress=\"\" InputTemplate=\"\" Template=\"$VALUE$\" OnChange=\"Y\" OnTimer=\"N\" "
                "Time=\"\" Mnemonic=\"\"/>";
            subscribe += "<row Topic=\"plant/line1/set/" + std::to_string(i) +
                         "\" Retained=\"\" QoS=\"1\" DataType=\"Int\" Dimension=\"2\" Position=\"" +
                         std::to_string((2 * i + 1) % 1498) +
                         "\" IPAddress=\"\" Port=\"\" EthType=\"\" InputTemplate=\"\" Template=\"$VALUE$\" "
                         "Mnemonic=\"\"/>";
        }
        Write("MQTT_Set_Topic.xml", "<MQTT_Set_Topic><MQTT_Publish>" + publish +
                                        "</MQTT_Publish><MQTT_Subscribe>" + subscribe +
                                        "</MQTT_Subscribe></MQTT_Set_Topic><!--SW_VERSION = 1.001-->");
    }
    ~Full_Project() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string File(const char* name) const { return (dir / name).string(); }

    fs::path dir;

private:
    void Write(const char* name, const std::string& text) const { std::ofstream(dir / name) << text; }
};

const Full_Project& Project() {
    static const Full_Project project;
    return project;
}

// Items of 250 variables and 2048 rules placed by `start(i)` with `length` bytes each.
template <class Start> std::vector<cfr::Map_Item> Items(const Start& start, int length) {
    std::vector<cfr::Map_Item> items;
    const auto add = [&](cfr::Map_Side side, int count, const char* type, cfr::Map_Access access) {
        for (int i = 0; i < count; ++i)
            items.push_back({side, i + 1, "item " + std::to_string(i), type, start(i), length, access});
    };
    add(cfr::Map_Side::OPC_UA, 250, "Int32", cfr::Map_Access::Read_Write);
    add(cfr::Map_Side::Publish, 1024, "Float", cfr::Map_Access::Read);
    add(cfr::Map_Side::Subscribe, 1024, "Int", cfr::Map_Access::Write);
    return items;
}

void Compute(benchmark::State& bench, const std::vector<cfr::Map_Item>& items) {
    std::size_t findings = 0;
    for (auto _ : bench) {
        const cfr::Data_Map map = cfr::Compute_Data_Map(items); // the copy of the items included
        findings = map.findings.size();
        benchmark::DoNotOptimize(map.findings.data());
    }
    bench.counters["items"] = static_cast<double>(items.size());
    bench.counters["findings"] = static_cast<double>(findings);
}

void BM_Data_Map_Compute_250_Variables_2048_Rules(benchmark::State& bench) {
    Compute(bench, cfr::Project_Data_Map(Project().dir.string()).items);
}
BENCHMARK(BM_Data_Map_Compute_250_Variables_2048_Rules)->Unit(benchmark::kMillisecond);

// Every item on the same four bytes: 31125 pairs of duplicate variables, one finding of two
// writers and one link naming all 2298 items.
void BM_Data_Map_Compute_Worst_Case_One_Range(benchmark::State& bench) {
    Compute(bench, Items([](int) { return 100; }, 4));
}
BENCHMARK(BM_Data_Map_Compute_Worst_Case_One_Range)->Unit(benchmark::kMillisecond);

// Each item 64 bytes long, one byte after the previous one.
void BM_Data_Map_Compute_Worst_Case_Staggered(benchmark::State& bench) {
    Compute(bench, Items([](int i) { return i; }, 64));
}
BENCHMARK(BM_Data_Map_Compute_Worst_Case_Staggered)->Unit(benchmark::kMillisecond);

// Reading the two files into items and computing the map: what the command line and the
// window do.
void BM_Data_Map_From_Files(benchmark::State& bench) {
    for (auto _ : bench)
        benchmark::DoNotOptimize(cfr::Project_Data_Map(Project().dir.string()).findings.size());
}
BENCHMARK(BM_Data_Map_From_Files)->Unit(benchmark::kMillisecond);

// Baseline: pugixml alone parsing the same two files.
void BM_Baseline_Parse_Map_Files(benchmark::State& bench) {
    for (auto _ : bench)
        for (const char* name : {"OPC_UA_Server.xml", "MQTT_Set_Topic.xml"}) {
            pugi::xml_document document;
            benchmark::DoNotOptimize(cfr::Load_Xml_File(Project().File(name), document).status);
        }
}
BENCHMARK(BM_Baseline_Parse_Map_Files)->Unit(benchmark::kMillisecond);

// The command line's reports of the same map.
void BM_Data_Map_Reports(benchmark::State& bench) {
    cfr::Shared_State state;
    cfr::Fill_Default_Texts(state);
    const cfr::Data_Map map = cfr::Project_Data_Map(Project().dir.string());
    const int which = static_cast<int>(bench.range(0));
    std::size_t bytes = 0;
    for (auto _ : bench) {
        const std::string report = which == 0   ? cfr::Data_Map_Text(map, state)
                                   : which == 1 ? cfr::Data_Map_Json(map, state)
                                                : cfr::Data_Map_Svg(map, state);
        bytes = report.size();
        benchmark::DoNotOptimize(report.data());
    }
    bench.SetLabel(which == 0 ? "text" : which == 1 ? "json" : "svg");
    bench.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Data_Map_Reports)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
