// The MQTT topic window with a full file, 1024 publish and 1024 subscribe rules: opening the
// window (goal: under 100 ms), saving on OK (goal: under 50 ms) and importing 1024 rules from a
// spreadsheet file (goal: under 50 ms), beside the time pugixml alone needs to parse the same file
// and to write it.

#include "core/app/file_util.h"
#include "core/app/projects.h"
#include "core/app/xml_util.h"
#include "core/tables/mqtt_tables.h"
#include "core/tables/table_csv.h"
#include "gui/app/TFTessaroeFirmWare.h"
#include "gui/tables/TFMQTT_Set_Topic.h"
#include "gui/widgets/file_chooser.h"
#include "gui/widgets/gui_context.h"
#include "qt_bench_support.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>

namespace {

// Always the same file.
class One_File_Chooser : public cfr::gui::File_Chooser {
public:
    std::string Save_File_Name(const std::string&, const std::string&, const std::string&) override {
        return path;
    }
    std::string Open_File_Name(const std::string&, const std::string&, const std::string&) override {
        return path;
    }
    std::string path;
};

// Every rule filled the way a real configuration would be, long enough topics and templates.
void Fill(cfr::Rule_Table& table, cfr::MQTT_List list) {
    const bool pub = list == cfr::MQTT_List::Publish;
    for (int row = 1; row < table.Row_Count(); ++row) {
        const std::string n = std::to_string(row);
        const std::vector<std::pair<int, std::string>> cells =
            pub ? std::vector<std::pair<int, std::string>>{{1, "plant/line" + n + "/sensor/temperature"},
                                                           {2, "Y"},
                                                           {3, "1"},
                                                           {4, "Float"},
                                                           {5, "4"},
                                                           {6, std::to_string(row % 1496)},
                                                           {9, "{\"id\": " + n + ",\n \"v\": $VALUE$}"},
                                                           {10, "Y"},
                                                           {12, "Y"},
                                                           {13, "1000"},
                                                           {17, "Temperature of line " + n}}
                : std::vector<std::pair<int, std::string>>{{1, "plant/line" + n + "/setpoint"},
                                                           {3, "2"},
                                                           {4, "Int"},
                                                           {5, "2"},
                                                           {6, std::to_string(row % 1498)},
                                                           {11, "$VALUE$"},
                                                           {14, "Set point of line " + n}};
        for (const auto& [col, text] : cells) table.Set_Text(row, col, text);
    }
}

struct Configurator {
    Configurator() {
        state.Program_Dir = dir.path().toStdString();
        main_window = std::make_unique<cfr::gui::TFTessaroeFirmWare>(context);
        main_window->Create_Dialogs();
        cfr::Create_New_Project(state, "Bench");
        cfr::Rule_Table pub = cfr::Make_MQTT_Table(cfr::MQTT_List::Publish);
        cfr::Rule_Table sub = cfr::Make_MQTT_Table(cfr::MQTT_List::Subscribe);
        Fill(pub, cfr::MQTT_List::Publish);
        Fill(sub, cfr::MQTT_List::Subscribe);
        cfr::Save_MQTT_Set_Topic(state.MQTT_Set_Topic_File, pub, sub);
        files.path = cfr::Join_Path(state.Active_Project_Dir, "publish.csv");
        cfr::Export_Table_Csv_File(files.path, pub, cfr::Csv_Table::Publish);
        context.files = &files;
        window = context.dialogs.FMQTT_Set_Topic;
        window->setWindowModality(Qt::NonModal); // shown without a modal loop of its own
    }

    QTemporaryDir dir;
    cfr::Shared_State state;
    cfr::bench::Bench_Message_Box messages;
    cfr::bench::No_Url_Opener urls;
    One_File_Chooser files;
    cfr::gui::Gui_Context context{state, messages, urls, cfr::gui::Default_Update_Server, nullptr, {}};
    std::unique_ptr<cfr::gui::TFTessaroeFirmWare> main_window;
    cfr::gui::TFMQTT_Set_Topic* window = nullptr;
};

// One configurator for every benchmark; main() builds it after the application and drops it
// before the application ends.
std::unique_ptr<Configurator> configurator;

Configurator& Shared_Configurator() {
    return *configurator;
}

// Showing resets both tables, loads the file and paints the publish page.
void BM_Open_Window_1024_1024(benchmark::State& bench) {
    Configurator& c = Shared_Configurator();
    for (auto _ : bench) {
        c.window->show();
        QApplication::processEvents();
        c.window->ACG_Pub->viewport()->repaint();
        bench.PauseTiming();
        c.window->hide();
        QApplication::processEvents();
        bench.ResumeTiming();
    }
    bench.counters["publish_rules"] = cfr::MQTT_Saved_Rules(c.window->ACG_Pub->Table());
    bench.counters["subscribe_rules"] = cfr::MQTT_Saved_Rules(c.window->ACG_Sub->Table());
}
BENCHMARK(BM_Open_Window_1024_1024)->Unit(benchmark::kMillisecond);

// OK: the checks, the look for rules below an empty topic, the atomic save, and closing.
void BM_OK_Saves_1024_1024(benchmark::State& bench) {
    Configurator& c = Shared_Configurator();
    for (auto _ : bench) {
        bench.PauseTiming();
        c.window->show();
        QApplication::processEvents();
        bench.ResumeTiming();
        c.window->Btn_OKClick();
    }
    if (c.messages.errors != 0 || c.window->isVisible()) bench.SkipWithError("OK did not save");
}
BENCHMARK(BM_OK_Saves_1024_1024)->Unit(benchmark::kMillisecond);

// Import... on the publish page: the file read and every rule checked, the question answered
// Yes, the rows replaced and the grid refreshed.
void BM_Import_1024_Rules_Into_Window(benchmark::State& bench) {
    Configurator& c = Shared_Configurator();
    c.window->show();
    QApplication::processEvents();
    for (auto _ : bench) {
        c.window->Btn_ImportClick();
        c.window->ACG_Pub->viewport()->repaint();
    }
    if (c.messages.errors != 0 || cfr::MQTT_Saved_Rules(c.window->ACG_Pub->Table()) != cfr::MQTT_Max_Rules)
        bench.SkipWithError("the rules were not imported");
    c.window->hide();
    QApplication::processEvents();
}
BENCHMARK(BM_Import_1024_Rules_Into_Window)->Unit(benchmark::kMillisecond);

void BM_Baseline_Pugixml_Parse(benchmark::State& bench) {
    Configurator& c = Shared_Configurator();
    for (auto _ : bench) {
        pugi::xml_document document;
        benchmark::DoNotOptimize(
            document.load_file(c.state.MQTT_Set_Topic_File.c_str(), cfr::Xml_Parse_Options));
    }
}
BENCHMARK(BM_Baseline_Pugixml_Parse)->Unit(benchmark::kMillisecond);

void BM_Baseline_Pugixml_Write(benchmark::State& bench) {
    Configurator& c = Shared_Configurator();
    pugi::xml_document document;
    document.load_file(c.state.MQTT_Set_Topic_File.c_str(), cfr::Xml_Parse_Options);
    const std::string copy = c.state.MQTT_Set_Topic_File + ".copy";
    for (auto _ : bench)
        benchmark::DoNotOptimize(
            document.save_file(copy.c_str(), "", pugi::format_raw | pugi::format_no_declaration));
}
BENCHMARK(BM_Baseline_Pugixml_Write)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return cfr::bench::Run_Window_Benchmarks(
        argc, argv,
        [] {
            configurator = std::make_unique<Configurator>();
            benchmark::AddCustomContext("file_bytes", std::to_string(std::filesystem::file_size(
                                                          configurator->state.MQTT_Set_Topic_File)));
        },
        [] { configurator.reset(); });
}
