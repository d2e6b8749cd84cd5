// Opening the Data Map window over a full project, 250 variables and 1024 publish and 1024
// subscribe rules (goal: under 100 ms): the map built from the rows of the variable list or of
// the MQTT window and the other side's file, shown and painted. Beside it: the same window shown
// with an empty map, and building the map alone.

#include "core/app/projects.h"
#include "core/lang/text_table.h"
#include "core/map/data_map_read.h"
#include "core/tables/mqtt_tables.h"
#include "core/tables/opc_ua_list.h"
#include "gui/map/TFData_Map.h"
#include "qt_bench_support.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fstream>
#include <memory>

namespace {

const char* const Types[] = {"Int32", "Float", "Int16", "Double", "String", "Boolean"};
const char* const Lengths[] = {"4", "4", "2", "8", "8", "1"};

// The project files, the rows the two table windows would hold after loading them, and the map
// window.
struct Configurator {
    Configurator() {
        cfr::Fill_Default_Texts(state);
        state.Active_Project_Dir = dir.path().toStdString();
        cfr::Set_Files(state);
        std::string variables;
        for (int i = 0; i < 250; ++i)
            variables += "<row Enable=\"Y\" Type=\"" + std::string(Types[i % 6]) + "\" Position=\"" +
                         std::to_string(8 * i) + "\" Length=\"" + Lengths[i % 6] +
                         "\" Name=\"Line1_Variable_" + std::to_string(i) + "\" ReadWrite=\"" +
                         (i % 3 ? "Read Only" : "Read/Write") + "\"/>";
        std::ofstream(state.OPC_UA_Server_File) << "<OPC_UA_Server><OPC_UA_Server_Variables>" + variables +
                                                       "</OPC_UA_Server_Variables></OPC_UA_Server>";
        std::string publish;
        std::string subscribe;
        for (int i = 0; i < 1024; ++i) {
            publish += "<row Topic=\"plant/line1/value/" + std::to_string(i) +
                       "\" Retained=\"N\" QoS=\"1\" DataType=\"Int\" Dimension=\"4\" Position=\"" +
                       std::to_string((8 * i) % 1496) + "\" Template=\"$VALUE$\" Mnemonic=\"\"/>";
            subscribe += "<row Topic=\"plant/line1/set/" + std::to_string(i) +
                         "\" Retained=\"\" QoS=\"1\" DataType=\"Int\" Dimension=\"2\" Position=\"" +
                         std::to_string((2 * i + 1) % 1498) + "\" Template=\"$VALUE$\" Mnemonic=\"\"/>";
        }
        std::ofstream(state.MQTT_Set_Topic_File) << "<MQTT_Set_Topic><MQTT_Publish>" + publish +
                                                        "</MQTT_Publish><MQTT_Subscribe>" + subscribe +
                                                        "</MQTT_Subscribe></MQTT_Set_Topic>";
        cfr::Load_OPC_UA_Server(list, state.OPC_UA_Server_File, state);
        cfr::Load_MQTT_Set_Topic(state.MQTT_Set_Topic_File, publish_table, subscribe_table, state);
        window = std::make_unique<cfr::gui::TFData_Map>(context, nullptr);
    }

    cfr::Data_Map From_List() const {
        return cfr::Build_Data_Map(
            {.opc_ua_file = {}, .mqtt_file = state.MQTT_Set_Topic_File, .opc_ua_table = &list});
    }
    cfr::Data_Map From_Topics() const {
        return cfr::Build_Data_Map({.opc_ua_file = state.OPC_UA_Server_File,
                                    .mqtt_file = {},
                                    .publish_table = &publish_table,
                                    .subscribe_table = &subscribe_table});
    }

    QTemporaryDir dir;
    cfr::Shared_State state;
    cfr::bench::Bench_Message_Box messages;
    cfr::bench::No_Url_Opener urls;
    cfr::gui::Gui_Context context{state, messages, urls, cfr::gui::Default_Update_Server, nullptr, {}};
    cfr::Rule_Table list = cfr::OPC_UA_Table();
    cfr::Rule_Table publish_table = cfr::Make_MQTT_Table(cfr::MQTT_List::Publish);
    cfr::Rule_Table subscribe_table = cfr::Make_MQTT_Table(cfr::MQTT_List::Subscribe);
    std::unique_ptr<cfr::gui::TFData_Map> window;
};

std::unique_ptr<Configurator> configurator;

// What Data Map... does before the window waits for the user: build, show, paint.
template <class Build> void Open_Window(benchmark::State& bench, const Build& build) {
    Configurator& c = *configurator;
    std::size_t findings = 0;
    for (auto _ : bench) {
        c.window->Set_Map(build(c), {cfr::Map_Side::OPC_UA});
        c.window->show();
        QApplication::processEvents();
        c.window->repaint();
        findings = c.window->Map().findings.size();
        bench.PauseTiming();
        c.window->hide();
        QApplication::processEvents();
        bench.ResumeTiming();
    }
    bench.counters["findings"] = static_cast<double>(findings);
}

void BM_Open_Map_From_Variable_List(benchmark::State& bench) {
    Open_Window(bench, [](const Configurator& c) { return c.From_List(); });
}
BENCHMARK(BM_Open_Map_From_Variable_List)->Unit(benchmark::kMillisecond);

void BM_Open_Map_From_Mqtt_Window(benchmark::State& bench) {
    Open_Window(bench, [](const Configurator& c) { return c.From_Topics(); });
}
BENCHMARK(BM_Open_Map_From_Mqtt_Window)->Unit(benchmark::kMillisecond);

// Every variable and rule on the same four bytes: 31128 findings in the list.
void BM_Open_Map_Worst_Case_One_Range(benchmark::State& bench) {
    std::vector<cfr::Map_Item> items;
    for (const auto& [side, count] :
         {std::pair{cfr::Map_Side::OPC_UA, 250}, std::pair{cfr::Map_Side::Publish, 1024},
          std::pair{cfr::Map_Side::Subscribe, 1024}})
        for (int i = 0; i < count; ++i)
            items.push_back(
                {side, i + 1, "item " + std::to_string(i), "Int32", 100, 4,
                 side == cfr::Map_Side::Publish ? cfr::Map_Access::Read : cfr::Map_Access::Write});
    Open_Window(bench, [&items](const Configurator&) { return cfr::Compute_Data_Map(items); });
}
BENCHMARK(BM_Open_Map_Worst_Case_One_Range)->Unit(benchmark::kMillisecond);

// Baseline: the same window with an empty map (2000 squares and an empty list painted).
void BM_Baseline_Open_Map_Empty(benchmark::State& bench) {
    Open_Window(bench, [](const Configurator&) { return cfr::Data_Map{}; });
}
BENCHMARK(BM_Baseline_Open_Map_Empty)->Unit(benchmark::kMillisecond);

// Baseline: building the map from the list's rows and the MQTT file, without a window.
void BM_Baseline_Build_Map_Only(benchmark::State& bench) {
    for (auto _ : bench) benchmark::DoNotOptimize(configurator->From_List().findings.size());
}
BENCHMARK(BM_Baseline_Build_Map_Only)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return cfr::bench::Run_Window_Benchmarks(
        argc, argv, [] { configurator = std::make_unique<Configurator>(); }, [] { configurator.reset(); });
}
