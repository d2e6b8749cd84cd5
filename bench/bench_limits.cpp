// Inputs far beyond what the editors write: a 50 MB ParGen.xml (one huge certificate, or a
// million elements no reader knows), a language file of a million lines and files nested 10 000
// levels deep, each through every reader that takes it. Each figure comes with the memory the
// reader needed at its peak beyond what the process already held (peak_extra_MB), beside the
// size of the file it read; the 50 MB files are also parsed by pugixml alone as the baseline.

#include "core/app/settings.h"
#include "core/image/USaveBincc.h"
#include "core/lang/text_table.h"
#include "core/params/par_gen_file.h"
#include "core/tables/opc_ua_list.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The process's memory figures from /proc/self/status, in kB; -1 when unknown.
long Status_Kb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(key + ":")) return std::atol(line.c_str() + key.size() + 1);
    return -1;
}

// Measures the peak resident memory of a stretch of code beyond what the process held before:
// the kernel's high-water mark is reset to the present size first (Linux 4.0 and later).
class Peak_Meter {
public:
    Peak_Meter() {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
        clear.flush();
        valid = clear.good();
        base = Status_Kb("VmRSS");
    }
    double Extra_MB() const { return valid && base >= 0 ? (Status_Kb("VmHWM") - base) / 1024.0 : -1; }

private:
    bool valid = false;
    long base = 0;
};

// Runs `work` as the benchmark's body and reports its peak extra memory, the largest seen.
template <class Work> void Measure(benchmark::State& state, double file_mb, Work work) {
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const Peak_Meter meter;
        state.ResumeTiming();
        work();
        state.PauseTiming();
        peak = std::max(peak, meter.Extra_MB());
        state.ResumeTiming();
    }
    state.counters["file_MB"] = file_mb;
    state.counters["peak_extra_MB"] = peak;
}

class Folder {
public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "cfr117-bench-limits-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        dir = pattern;
    }
    ~Folder() {
        std::error_code error;
        fs::remove_all(dir, error);
    }
    // Writes a file of the folder; returns its size in MB.
    double Write(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name, std::ios::binary) << text;
        return static_cast<double>(text.size()) / (1 << 20);
    }
    fs::path dir;
};

constexpr std::size_t Big = 50u << 20;

// Project folders holding only a ParGen.xml of 50 MB: Big_Certificate() has one certificate of
// 50 MB, Big_Unknown() about a million elements of 50 bytes that no reader asks for.
struct Big_ParGen {
    Folder folder;
    double mb = 0;
};

const Big_ParGen& Big_Certificate() {
    static const Big_ParGen project = [] {
        Big_ParGen made;
        std::string pem;
        pem.reserve(Big);
        while (pem.size() < Big)
            pem += pem.size() % 65 == 64 ? '\n' : static_cast<char>('A' + pem.size() % 26);
        made.mb = made.folder.Write("ParGen.xml",
                                    "<Par_Gen><TLS_Enable>1</TLS_Enable><TLS_Server_Auth_Certificate>" + pem +
                                        "</TLS_Server_Auth_Certificate></Par_Gen>");
        return made;
    }();
    return project;
}

const Big_ParGen& Big_Unknown() {
    static const Big_ParGen project = [] {
        Big_ParGen made;
        std::string text = "<Par_Gen>";
        text.reserve(Big + 100);
        for (int i = 0; text.size() < Big; ++i)
            text += "<Old_" + std::to_string(i % 1000) + ">value " + std::to_string(i) +
                    " of an old tool</Old_" + std::to_string(i % 1000) + ">";
        made.mb = made.folder.Write("ParGen.xml", text + "<NTP_Poll_Time>60</NTP_Poll_Time></Par_Gen>");
        return made;
    }();
    return project;
}

const Big_ParGen& Shape(benchmark::State& state) {
    return state.range(0) == 0 ? Big_Certificate() : Big_Unknown();
}

// The window reader keeps the certificate (the window shows it) or reads past the unknown elements.
void BM_Limits_ParGen_50MB_Window_Reader(benchmark::State& state) {
    const Big_ParGen& project = Shape(state);
    const fs::path file = project.folder.dir / "ParGen.xml";
    Measure(state, project.mb, [&] {
        const cfr::Par_Read_Result read = cfr::Read_ParGen_File(file);
        if (read.status != cfr::Xml_Load_Status::Ok) state.SkipWithError("not read");
        benchmark::DoNotOptimize(read);
    });
}
BENCHMARK(BM_Limits_ParGen_50MB_Window_Reader)
    ->ArgName("unknown_elements")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// The baseline: pugixml alone parsing the same file.
void BM_Limits_ParGen_50MB_Pugixml_Parse_Only(benchmark::State& state) {
    const Big_ParGen& project = Shape(state);
    const std::string file = (project.folder.dir / "ParGen.xml").string();
    Measure(state, project.mb, [&] {
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_file(file.c_str(), cfr::Xml_Parse_Options));
    });
}
BENCHMARK(BM_Limits_ParGen_50MB_Pugixml_Parse_Only)
    ->ArgName("unknown_elements")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// The compiler refuses the certificate for the size of bank 3 and compiles the other file.
void BM_Limits_ParGen_50MB_Compile(benchmark::State& state) {
    const Big_ParGen& project = Shape(state);
    static cfr::USaveBincc compiler;
    const bool refused = state.range(0) == 0;
    Measure(state, project.mb, [&] {
        const cfr::Compile_Result result =
            compiler.Compile_Device_Image(cfr::Project_Image_Files(project.folder.dir.string()));
        if (result.ok == refused || (refused && !result.error.starts_with("bank 3 (MQTT section)")))
            state.SkipWithError(("unexpected result: " + result.error).c_str());
    });
}
BENCHMARK(BM_Limits_ParGen_50MB_Compile)
    ->ArgName("unknown_elements")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// A million lines: entries for every index over and over, headings and broken lines.
void BM_Limits_Language_1M_Lines(benchmark::State& state) {
    static const Folder folder;
    static const double mb = [] {
        std::string file;
        for (int line = 0; line < 1'000'000; ++line)
            file += line % 4 < 2
                        ? "STR" + std::to_string(line % 5000) + " = text " + std::to_string(line) + "\r\n"
                        : std::string(line % 4 == 2 ? "; a heading\r\n" : "STRx = broken\r\n");
        return folder.Write("Big.lng", file);
    }();
    cfr::Shared_State texts;
    Measure(state, mb, [&] {
        cfr::Fill_Default_Texts(texts);
        cfr::Load_Language_File(folder.dir / "Big.lng", texts);
        if (texts.Text_Table.size() != 4200) state.SkipWithError("the table lost its size");
    });
}
BENCHMARK(BM_Limits_Language_1M_Lines)->Unit(benchmark::kMillisecond);

// 10 000 levels of <a> as the whole file, for each reader.
std::string Nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<a>";
    for (int i = 0; i < depth; ++i) text += "</a>";
    return text;
}

void BM_Limits_Nested_10000(benchmark::State& state) {
    static const Folder folder;
    static const double mb = [] {
        const std::string deep = Nested(10000);
        for (const char* name : {"Tessaro.xml", "ParGen.xml", "OPC_UA_Server.xml", "MQTT_Set_Topic.xml"})
            folder.Write(name, deep);
        return static_cast<double>(deep.size()) / (1 << 20);
    }();
    cfr::Shared_State shared;
    cfr::Fill_Default_Texts(shared);
    shared.Program_Dir = folder.dir.string();
    shared.OPC_UA_Server_File = (folder.dir / "OPC_UA_Server.xml").string();
    static cfr::USaveBincc compiler;
    cfr::Rule_Table table = cfr::OPC_UA_Table();
    switch (state.range(0)) {
    case 0:
        Measure(state, mb, [&] { cfr::Read_Settings(shared); });
        break;
    case 1:
        Measure(state, mb,
                [&] { benchmark::DoNotOptimize(cfr::Read_ParGen_File(folder.dir / "ParGen.xml")); });
        break;
    case 2:
        Measure(state, mb, [&] { benchmark::DoNotOptimize(cfr::Reset_And_Load_OPC_UA(table, shared)); });
        break;
    default:
        Measure(state, 3 * mb, [&] {
            if (!compiler.Compile_Device_Image(cfr::Project_Image_Files(folder.dir.string())).ok)
                state.SkipWithError("not compiled");
        });
    }
}
// 0 settings, 1 ParGen window reader, 2 OPC UA list, 3 compiler (all three project files).
BENCHMARK(BM_Limits_Nested_10000)->ArgName("reader")->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

} // namespace
