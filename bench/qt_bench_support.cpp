/*
 * Creates the QApplication before any benchmark runs, then brackets the whole benchmark run
 * between the optional set-up and tear-down calls.
 */
#include "qt_bench_support.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace cfr::bench {

int Run_Window_Benchmarks(int argc, char** argv, const std::function<void()>& set_up,
                          const std::function<void()>& tear_down) {
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // An empty callback is skipped, so both are optional.
    if (set_up) set_up();
    benchmark::RunSpecifiedBenchmarks();
    if (tear_down) tear_down();
    benchmark::Shutdown();
    return 0;
}

} // namespace cfr::bench
