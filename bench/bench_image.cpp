// Device image compiler on a large project that still fits its banks: compile + save beside the
// time pugixml alone needs to parse the same three files, the peak memory of
// `cfr117-cli compile`, and how fast a project too large for bank 3 is refused.

#include "core/app/xml_util.h"
#include "core/image/USaveBincc.h"

#include "bench_project.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

class Project : public bench::Temp_Project {
public:
    Project(int publish_rules, std::size_t topic_size) : Temp_Project("cfr117-bench") {
        Write("ParGen.xml", bench::Large_Par_Gen("gateway", "gw-01"));
        Write("OPC_UA_Server.xml", bench::Large_Variables());
        Write("MQTT_Set_Topic.xml",
              bench::Topics_File(bench::Publish_Rows(publish_rules, "plant/line/", topic_size),
                                 publish_rules == 512 ? bench::Subscribe_Rows(512, "plant/set/", 32)
                                                      : std::string()));
    }
    cfr::Image_Files Files() const { return cfr::Project_Image_Files(Path()); }
};

// 250 variables, 512 publish and 512 subscribe rules, three 4 KB TLS texts: bank 3 about 110 KB.
const Project& Large() {
    static const Project project(512, 32);
    return project;
}

// 1024 publish rules with 64-character topics: more than bank 3 holds.
const Project& Too_Large() {
    static const Project project(1024, 64);
    return project;
}

void Parse_Only(const cfr::Image_Files& files) {
    for (const std::string* path :
         {&files.ParGen_File, &files.OPC_UA_Server_File, &files.MQTT_Set_Topic_File}) {
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_file(path->c_str(), cfr::Xml_Parse_Options));
    }
}

void BM_Image_Compile_And_Save(benchmark::State& state) {
    static cfr::USaveBincc compiler;
    for (auto _ : state) {
        if (!compiler.Compile_Device_Image(Large().Files()).ok ||
            !compiler.Save_Device_Image(Large().Path()).ok)
            state.SkipWithError("the large project does not compile");
    }
    state.counters["bank3_bytes"] = static_cast<double>(compiler.Bank(3).size());
    state.counters["bank2_bytes"] = static_cast<double>(compiler.Bank(2).size());
}
BENCHMARK(BM_Image_Compile_And_Save)->Unit(benchmark::kMillisecond);

void BM_Image_Compile_Only(benchmark::State& state) {
    static cfr::USaveBincc compiler;
    for (auto _ : state) benchmark::DoNotOptimize(compiler.Compile_Device_Image(Large().Files()));
}
BENCHMARK(BM_Image_Compile_Only)->Unit(benchmark::kMillisecond);

// The baseline: pugixml parsing the same three files, nothing else.
void BM_Image_Pugixml_Parse_Only(benchmark::State& state) {
    for (auto _ : state) Parse_Only(Large().Files());
}
BENCHMARK(BM_Image_Pugixml_Parse_Only)->Unit(benchmark::kMillisecond);

// Both measured side by side in the same run; the goal is a ratio under 2. The save is shown on
// its own too: the bank files are not flushed, but each rename over the previous bank makes the
// file system free the old file, which costs about as much as parsing all three project files.
void BM_Image_Compile_Save_To_Parse_Ratio(benchmark::State& state) {
    static cfr::USaveBincc compiler;
    using Clock = std::chrono::steady_clock;
    Clock::duration compile{}, save{}, parse{};
    for (auto _ : state) {
        const auto start = Clock::now();
        compiler.Compile_Device_Image(Large().Files());
        const auto compiled = Clock::now();
        compiler.Save_Device_Image(Large().Path());
        const auto saved = Clock::now();
        Parse_Only(Large().Files());
        const auto parsed = Clock::now();
        compile += compiled - start;
        save += saved - compiled;
        parse += parsed - saved;
    }
    const auto ms = [&state](Clock::duration total) {
        return std::chrono::duration<double, std::milli>(total).count() /
               static_cast<double>(state.iterations());
    };
    state.counters["compile_ms"] = ms(compile);
    state.counters["save_ms"] = ms(save);
    state.counters["parse_only_ms"] = ms(parse);
    state.counters["ratio"] = (ms(compile) + ms(save)) / ms(parse);
    state.counters["compile_ratio"] = ms(compile) / ms(parse);
}
BENCHMARK(BM_Image_Compile_Save_To_Parse_Ratio)->Unit(benchmark::kMillisecond);

// Refused for the size of bank 3, without a file written.
void BM_Image_Refuse_Too_Large(benchmark::State& state) {
    static cfr::USaveBincc compiler;
    for (auto _ : state) {
        const cfr::Compile_Result result = compiler.Compile_Device_Image(Too_Large().Files());
        if (result.ok || !result.error.starts_with("bank 3 (MQTT section)"))
            state.SkipWithError("not refused");
    }
    if (fs::exists(fs::path(Too_Large().Path()) / "bin")) state.SkipWithError("a file was written");
}
BENCHMARK(BM_Image_Refuse_Too_Large)->Unit(benchmark::kMillisecond);

// Peak resident memory of `cfr117-cli compile` on the large project, as `/usr/bin/time` reports it.
// (Asking the kernel from here would count this benchmark's own memory: a process keeps the peak
// of the image it replaced, and the spawned child starts as a copy of this one.)
void BM_Image_Cli_Compile_Peak_Memory(benchmark::State& state) {
    const std::string time_program = "/usr/bin/time";
    if (::access(time_program.c_str(), X_OK) != 0) {
        state.SkipWithError("/usr/bin/time is not installed");
        return;
    }
    const fs::path report =
        fs::path(Large().Path()).parent_path() / ("cfr117-bench-time-" + std::to_string(::getpid()));
    long peak_kb = 0;
    for (auto _ : state) {
        std::string time = time_program, format = "-f", kb = "%M", output = "-o",
                    report_path = report.string();
        std::string program = CFR117_CLI_PATH, command = "compile", project = Large().Path();
        char* argv[] = {time.data(),    format.data(),  kb.data(),      output.data(), report_path.data(),
                        program.data(), command.data(), project.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        int status = 0;
        if (posix_spawn(&pid, time.c_str(), &actions, nullptr, argv, environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("cfr117-cli compile failed");
        posix_spawn_file_actions_destroy(&actions);
        long kb_used = 0;
        std::ifstream(report) >> kb_used;
        peak_kb = std::max(peak_kb, kb_used);
    }
    std::error_code error;
    fs::remove(report, error);
    state.counters["peak_rss_kb"] = static_cast<double>(peak_kb);
}
BENCHMARK(BM_Image_Cli_Compile_Peak_Memory)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
