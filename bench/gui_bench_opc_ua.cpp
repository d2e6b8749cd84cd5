// Timing of the OPC UA variable list window with all 250 variables filled (goal: under 30 ms
// each): opening the window (reset, load, show and paint) and OK (check, save, close), beside
// pugixml parsing the same file alone and the atomic write of the same bytes alone.

#include "core/app/file_util.h"
#include "core/app/xml_util.h"
#include "core/lang/text_table.h"
#include "core/tables/opc_ua_list.h"
#include "gui/tables/TFOPC_UA_Server_Access.h"
#include "qt_bench_support.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

const char* const Types[] = {"Boolean", "Int16", "Int32", "Float", "Double", "String"};

// A configuration whose list holds 250 variables (or no file at all), and the window over it.
struct Configurator {
    explicit Configurator(bool with_file = true) {
        cfr::Fill_Default_Texts(state);
        state.Active_Project_Dir = dir.path().toStdString();
        cfr::Set_Files(state);
        cfr::Rule_Table table = cfr::OPC_UA_Table();
        for (int row = 1; row < table.Row_Count(); ++row) {
            const std::string n = std::to_string(row);
            const std::string type = Types[row % 6];
            table.Set_Checked(row, cfr::OPC_UA_Col::Enable, row % 7 != 0);
            table.Set_Text(row, cfr::OPC_UA_Col::Type, type);
            cfr::VarSetLength(table, type, row);
            table.Set_Text(row, cfr::OPC_UA_Col::Position, std::to_string((row - 1) * 8));
            table.Set_Text(row, cfr::OPC_UA_Col::Name, "Line1_Variable_" + n);
            table.Set_Text(row, cfr::OPC_UA_Col::Mnemonic, "Measured value number " + n + " of line 1");
        }
        if (with_file) cfr::Save_OPC_UA_Server(table, state.OPC_UA_Server_File, state, messages);
        window = std::make_unique<cfr::gui::TFOPC_UA_Server_Access>(context, nullptr);
    }

    QTemporaryDir dir;
    cfr::Shared_State state;
    cfr::bench::Bench_Message_Box messages;
    cfr::bench::No_Url_Opener urls;
    cfr::gui::Gui_Context context{state, messages, urls, cfr::gui::Default_Update_Server, nullptr, {}};
    std::unique_ptr<cfr::gui::TFOPC_UA_Server_Access> window;
};

void Show_And_Paint(cfr::gui::TFOPC_UA_Server_Access* window) {
    window->show();
    QApplication::processEvents();
    window->ASG->viewport()->repaint();
}

// Showing resets the list, loads the 250 rows and paints the grid.
void Open_Window(benchmark::State& bench, bool with_file) {
    Configurator configurator(with_file);
    for (auto _ : bench) {
        Show_And_Paint(configurator.window.get());
        bench.PauseTiming();
        configurator.window->hide();
        QApplication::processEvents();
        bench.ResumeTiming();
    }
    bench.counters["messages"] = configurator.messages.shown;
}
void BM_Open_Window_250_Rows(benchmark::State& bench) {
    Open_Window(bench, true);
}
BENCHMARK(BM_Open_Window_250_Rows)->Unit(benchmark::kMillisecond);

// Baseline: the same window shown without a file (nothing loaded, empty rows painted).
void BM_Baseline_Open_Window_No_File(benchmark::State& bench) {
    Open_Window(bench, false);
}
BENCHMARK(BM_Baseline_Open_Window_No_File)->Unit(benchmark::kMillisecond);

// OK: the position check, the document of 250 rows, the atomic save and the close.
void BM_OK_Saves_250_Rows(benchmark::State& bench) {
    Configurator configurator;
    for (auto _ : bench) {
        bench.PauseTiming();
        Show_And_Paint(configurator.window.get());
        bench.ResumeTiming();
        configurator.window->Btn_OK->click();
        QApplication::processEvents();
    }
    bench.counters["messages"] = configurator.messages.shown;
    bench.counters["bytes"] =
        static_cast<double>(cfr::Read_File(configurator.state.OPC_UA_Server_File)->size());
}
BENCHMARK(BM_OK_Saves_250_Rows)->Unit(benchmark::kMillisecond);

// Baseline: pugixml parsing the file alone.
void BM_Baseline_Parse_File(benchmark::State& bench) {
    Configurator configurator;
    for (auto _ : bench) {
        pugi::xml_document document;
        benchmark::DoNotOptimize(cfr::Load_Xml_File(configurator.state.OPC_UA_Server_File, document).status);
    }
}
BENCHMARK(BM_Baseline_Parse_File)->Unit(benchmark::kMillisecond);

// Baseline: writing the same bytes atomically (temporary file, flush to disk, rename).
void BM_Baseline_Atomic_Write(benchmark::State& bench) {
    Configurator configurator;
    const std::string bytes = *cfr::Read_File(configurator.state.OPC_UA_Server_File);
    for (auto _ : bench)
        benchmark::DoNotOptimize(cfr::Write_File_Atomic(configurator.state.OPC_UA_Server_File, bytes).ok);
}
BENCHMARK(BM_Baseline_Atomic_Write)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return cfr::bench::Run_Window_Benchmarks(argc, argv);
}
