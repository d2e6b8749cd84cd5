// Opening the communication parameters window with a full ParGen.xml, beside the time the core
// alone needs to read the same file.

#include "core/lang/text_table.h"
#include "core/params/par_gen_file.h"
#include "gui/params/TFParGen.h"
#include "gui/widgets/gui_context.h"
#include "qt_bench_support.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Every flag on, every list away from its first entry, certificates of realistic size.
cfr::Par_Values Full_Values() {
    // Starts from the defaults, so any kind the switch below does not name keeps its default
    // value.
    cfr::Par_Values values = cfr::Par_Defaults();
    std::string certificate = "-----BEGIN CERTIFICATE-----\n";
    // 25 lines of 64 characters plus a newline each, 25 × 65 = 1625 characters, lie between the
    // two marker lines.
    for (int line = 0; line < 25; ++line) certificate += std::string(64, 'A') + "\n";
    certificate += "-----END CERTIFICATE-----";
    for (int i = 0; i < cfr::Par_Count; ++i) {
        const cfr::Par_Element& element = cfr::Par_Elements[i];
        // values is indexed by element position, so slot i belongs to Par_Elements[i].
        std::string& value = values[static_cast<std::size_t>(i)];
        switch (element.kind) {
        case cfr::Par_Kind::Flag:
            value = "1";
            break;
        case cfr::Par_Kind::Block:
            value = certificate;
            break;
        case cfr::Par_Kind::Text:
            value = std::string("value of ") + element.name;
            break;
        default:
            break;
        }
    }
    // These come after the loop so the per-kind filling cannot overwrite them; Par gives the slot
    // index of the element with that name.
    values[cfr::Par("NTP_Poll_Time")] = "3600";
    values[cfr::Par("WiFi_Secure_Type")] = "2";
    values[cfr::Par("WiFi_Channel")] = "6";
    return values;
}

// Window_Context(false) answers every question with no. The file is written into a temporary
// directory that goes away with the fixture.
struct Fixture : cfr::bench::Window_Context {
    QTemporaryDir dir;
    Fixture() : Window_Context(false) {
        state.ParGen_File = (dir.path() + "/ParGen.xml").toStdString();
        cfr::Save_ParGen_File(state.ParGen_File, Full_Values());
    }
};

// Set by main's set-up only once the QApplication exists, and cleared in its tear-down; every
// benchmark dereferences it and runs only between the two.
Fixture* fixture = nullptr;

void BM_Read_ParGen_Core(benchmark::State& run) {
    // Times only the core reading of the file, with no window; DoNotOptimize keeps the result from
    // being discarded.
    for (auto _ : run) benchmark::DoNotOptimize(cfr::Read_ParGen_File(fixture->state.ParGen_File));
}
BENCHMARK(BM_Read_ParGen_Core)->Unit(benchmark::kMillisecond);

void BM_Create_Window(benchmark::State& run) {
    for (auto _ : run) {
        // Both construction and destruction of the window fall inside each timed iteration.
        cfr::gui::TFParGen window(fixture->context, nullptr);
        benchmark::DoNotOptimize(&window);
    }
}
BENCHMARK(BM_Create_Window)->Unit(benchmark::kMillisecond);

void BM_FormShow(benchmark::State& run) {
    // Built once outside the loop, so only FormShow is timed, repeatedly on the same window.
    cfr::gui::TFParGen window(fixture->context, nullptr);
    for (auto _ : run) window.FormShow();
}
BENCHMARK(BM_FormShow)->Unit(benchmark::kMillisecond);

// The whole opening: show (which loads the file and relayouts), first paint, hide.
void BM_Open_Window(benchmark::State& run) {
    cfr::gui::TFParGen window(fixture->context, nullptr);
    for (auto _ : run) {
        window.show();
        // Without processing events here, the show and its first paint would not happen inside the
        // timed iteration.
        QApplication::processEvents();
        window.hide();
    }
}
BENCHMARK(BM_Open_Window)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Owns the fixture; the lambdas capture it by reference, and tear_down resets it while the
    // QApplication still exists.
    std::unique_ptr<Fixture> data;
    return cfr::bench::Run_Window_Benchmarks(
        argc, argv,
        [&data] {
            data = std::make_unique<Fixture>();
            fixture = data.get();
        },
        [&data] { data.reset(); });
}
