// The update dialog's showing with its count of the changes since the last update of the address
// (the largest configuration, 20 deployment records, the configuration changed since), beside the
// same showing for an address never updated from here, where nothing is compared. The count is
// to stand within one frame, 16 ms, of that showing.

#include "bench_project.h"
#include "core/lang/text_table.h"
#include "core/update/deployments.h"
#include "gui/update/TFBoot.h"
#include "gui/widgets/gui_context.h"
#include "qt_bench_support.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

const char* const Updated_Address = "192.168.2.205";
const char* const Never_Updated = "192.168.2.206";

void Write_Configuration(const ::bench::Temp_Project& project, int publish_rules, const char* client_id) {
    project.Write("ParGen.xml", ::bench::Large_Par_Gen("Line1", client_id));
    project.Write("OPC_UA_Server.xml", ::bench::Large_Variables());
    project.Write("MQTT_Set_Topic.xml",
                  ::bench::Topics_File(::bench::Publish_Rows(publish_rules, "plant/line1/value/", 32),
                                       ::bench::Subscribe_Rows(1024, "plant/line1/set/", 32)));
}

struct Fixture : cfr::bench::Window_Context {
    ::bench::Temp_Project project{"cfr117-bench-update"};
    Fixture() : Window_Context(false) {
        state.Active_Project_Dir = project.Path();
        Write_Configuration(project, 1024, "line1");
        project.Write("Ethernet_Update.xml", "<job/>");
        for (int i = 0; i < 20; ++i) {
            cfr::Deployment_Input input;
            input.address = i % 2 ? "127.0.0.1" : Updated_Address;
            input.job_file = (project.Dir() / "Ethernet_Update.xml").string();
            input.time = std::chrono::system_clock::time_point(std::chrono::minutes(29000000 + i));
            cfr::Write_Deployment_Record(project.Path(), input);
        }
        // Since the last update: 24 rules removed and the client identifier changed.
        Write_Configuration(project, 1000, "line1-b");
    }
};

// Made once main() has the application, dropped before it goes.
std::unique_ptr<Fixture> fixture;

void Show_Dialog(benchmark::State& run, const char* address) {
    fixture->state.Device_IP_Address = address;
    cfr::gui::TFBoot dialog(fixture->context, nullptr);
    for (auto _ : run) {
        dialog.show();
        QApplication::processEvents();
        dialog.hide();
    }
    const std::string shown = dialog.L_Update_Changes->text().toStdString();
    const std::string first = fixture->state.Text(2031);
    if ((shown == first) != (address == Never_Updated))
        run.SkipWithError("the count shown is not the one expected");
}

void BM_Show_Update_Dialog_First_Update(benchmark::State& run) {
    Show_Dialog(run, Never_Updated);
    run.SetLabel("floor: nothing to compare");
}
BENCHMARK(BM_Show_Update_Dialog_First_Update)->Unit(benchmark::kMillisecond);

void BM_Show_Update_Dialog_Counting_Changes(benchmark::State& run) {
    Show_Dialog(run, Updated_Address);
    run.SetLabel("goal: within 16 ms of the floor");
}
BENCHMARK(BM_Show_Update_Dialog_Counting_Changes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return cfr::bench::Run_Window_Benchmarks(
        argc, argv, [] { fixture = std::make_unique<Fixture>(); }, [] { fixture.reset(); });
}
