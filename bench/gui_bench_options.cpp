// Time to open the software options dialog over a language folder of 60 language files with
// flags (goal: under 50 ms), beside the listing of the folder alone and the dialog with no files.

#include "core/options/language_pages.h"
#include "gui/app/TFTessaroeFirmWare.h"
#include "gui/options/TFSoftOptions.h"
#include "gui/widgets/gui_context.h"
#include "qt_bench_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// A configurator over its own program folder with `languages` language files, each with a flag.
struct Configurator {
    explicit Configurator(int languages) {
        state.Program_Dir = dir.path().toStdString();
        const QString language_dir = dir.filePath(QStringLiteral("LANGUAGE"));
        QDir().mkpath(language_dir);
        QImage flag(48, 48, QImage::Format_RGB32);
        for (int i = 0; i < languages; ++i) {
            const QString name =
                language_dir + QStringLiteral("/Language_%1").arg(i, 2, 10, QLatin1Char('0'));
            QFile file(name + QStringLiteral(".lng"));
            file.open(QIODevice::WriteOnly);
            file.write("STR0 = Begin\r\n");
            flag.fill(QColor::fromHsv(i * 6 % 360, 200, 220));
            flag.save(name + QStringLiteral(".bmp"), "BMP");
        }
        context.update_server = "http://127.0.0.1:1"; // nothing here asks the server
        main_window = std::make_unique<cfr::gui::TFTessaroeFirmWare>(context);
        main_window->Create_Dialogs();
    }

    QTemporaryDir dir;
    cfr::Shared_State state;
    cfr::bench::Bench_Message_Box messages{false};
    cfr::bench::No_Url_Opener urls;
    cfr::gui::Gui_Context context{state, messages, urls, cfr::gui::Default_Update_Server, nullptr, {}};
    std::unique_ptr<cfr::gui::TFTessaroeFirmWare> main_window;
};

// Showing the dialog builds the list and the first page; processing the events paints it.
void Open_Options(benchmark::State& bench, int languages) {
    Configurator configurator(languages);
    cfr::gui::TFSoftOptions* options = configurator.context.dialogs.FSoftOptions;
    for (auto _ : bench) {
        options->show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(options->SL_Languages.size());
        bench.PauseTiming();
        options->hide();
        QApplication::processEvents();
        bench.ResumeTiming();
    }
    bench.counters["languages"] = static_cast<double>(options->SL_Languages.size());
}

void List_Languages(benchmark::State& bench, int languages) {
    Configurator configurator(languages);
    for (auto _ : bench) benchmark::DoNotOptimize(cfr::Create_Lang_List(configurator.state.Language_Dir));
}

} // namespace

int main(int argc, char** argv) {
    return cfr::bench::Run_Window_Benchmarks(argc, argv, [] {
        benchmark::RegisterBenchmark("Open_Options/60_languages (goal < 50 ms)", Open_Options, 60)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Open_Options/no_language (baseline)", Open_Options, 0)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Create_Lang_List/60_languages (baseline)", List_Languages, 60)
            ->Unit(benchmark::kMillisecond);
    });
}
