// The updater wait: how long Start_Program takes for an updater that ends at once, beside the
// baseline of starting the same script and blocking in waitpid until it ends. The difference is
// what the 10 ms polling adds after the updater's end.

#include "core/app/clock.h"
#include "core/update/program_start.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const std::filesystem::path& Instant_Updater_Path() {
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("cfr117-bench-updater-" + std::to_string(::getpid()));
    return path;
}

std::string Instant_Updater() {
    static const bool written = [] {
        std::ofstream(Instant_Updater_Path()) << "#!/bin/sh\nexit 0\n";
        std::filesystem::permissions(Instant_Updater_Path(), std::filesystem::perms::owner_all);
        std::atexit([] { std::filesystem::remove(Instant_Updater_Path()); });
        return true;
    }();
    (void)written;
    return Instant_Updater_Path().string();
}

void BM_Baseline_Spawn_And_Blocking_Wait(benchmark::State& state) {
    const std::string path = Instant_Updater();
    for (auto _ : state) {
        pid_t pid = 0;
        char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
        if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start the script");
            break;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
}
BENCHMARK(BM_Baseline_Spawn_And_Blocking_Wait)->Unit(benchmark::kMillisecond);

void BM_Start_Program_Instant_Updater(benchmark::State& state) {
    const std::string path = Instant_Updater();
    cfr::Posix_Program_Starter starter;
    cfr::Steady_Clock clock;
    for (auto _ : state) {
        const cfr::Program_Run run = cfr::Start_Program(path, "", false, starter, clock, nullptr);
        if (run.status != cfr::Program_Status::Ended) {
            state.SkipWithError("the script did not end");
            break;
        }
    }
}
BENCHMARK(BM_Start_Program_Instant_Updater)->Unit(benchmark::kMillisecond);

} // namespace
