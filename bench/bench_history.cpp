// The change history against its goals, each beside the figure it is judged by in the same run:
// - diff of two full configurations (250 variables, 2 x 1024 rules, every field changed in a tenth
//   of the rows): under 20 ms, and at most 3 times reading both configurations (the baseline);
// - the update dialog's change count (last deployment record found, both sides read and compared):
//   within one frame, 16 ms;
// - history --verify of 10 000 entries: under 1 s, beside reading the file;
// - history --verify --allowed-signers of 1 000 signed entries: under 5 s;
// - a save with history: at most 1.5 times the save without.

#include "core/app/clock.h"
#include "core/history/history.h"
#include "core/history/history_sign.h"
#include "core/tables/mqtt_tables.h"
#include "core/update/deployments.h"
#include "core/update/program_start.h"

#include "bench_project.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Each row's type is chosen by its index modulo 6.
const char* const Types[] = {"Int32", "Float", "Int16", "Double", "String", "Boolean"};

// A full configuration; with `changed` every field of every tenth row differs.
std::string Variables(bool changed) {
    // With `changed`, rows 0, 10, …, 240 (25 of the 250) differ in every field.
    std::string rows;
    for (int i = 0; i < 250; ++i) {
        const bool other = changed && i % 10 == 0;
        // Adding `other` to the index shifts both type and position. For example, row 10 becomes
        // index 11 % 6 = 5, "Boolean", in place of index 4, "String", and its position becomes 81
        // in place of 80.
        rows += "<row Enable=\"" + std::string(other ? "N" : "Y") + "\" Type=\"" + Types[(i + other) % 6] +
                "\" Position=\"" + std::to_string(8 * i + other) + "\" Length=\"" + (other ? "8" : "4") +
                "\" Name=\"Line1_Variable_" + std::to_string(i) + (other ? "_new" : "") + "\" ReadWrite=\"" +
                (other ? "Read/Write" : "Read Only") + "\" Mnemonic=\"" + (other ? "m" : "") + "\"/>";
    }
    return "<OPC_UA_Server><OPC_UA_Server_Variables>" + rows + "</OPC_UA_Server_Variables></OPC_UA_Server>";
}

// 1024 publish rows and 1024 subscribe rows. With `changed`, rows 0, 10, …, 1020 (103 of each
// list) differ in every field, including the topic, which gains an "x".
std::string Topics(bool changed) {
    std::string publish;
    std::string subscribe;
    for (int i = 0; i < 1024; ++i) {
        const bool other = changed && i % 10 == 0;
        const std::string n = std::to_string(i) + (other ? "x" : "");
        publish += "<row Topic=\"plant/line1/value/" + n + "\" Retained=\"" + (other ? "Y" : "N") +
                   "\" QoS=\"" + (other ? "2" : "1") + "\" DataType=\"" + (other ? "Float" : "Int") +
                   "\" Dimension=\"" + (other ? "8" : "4") + "\" Position=\"" +
                   std::to_string((8 * i + other) % 1496) + "\" IPAddress=\"" + (other ? "10.0.0.1" : "") +
                   "\" InputTemplate=\"" + (other ? "i" : "") + "\" Template=\"" +
                   (other ? "{$VALUE$}" : "$VALUE$") + "\" OnChange=\"" + (other ? "N" : "Y") +
                   "\" OnTimer=\"" + (other ? "Y" : "N") + "\" Time=\"" + (other ? "100" : "") +
                   "\" Mnemonic=\"" + (other ? "m" : "") + "\"/>";
        subscribe += "<row Topic=\"plant/line1/set/" + n + "\" Retained=\"" + (other ? "Y" : "N") +
                     "\" QoS=\"" + (other ? "2" : "1") + "\" DataType=\"Int\" Dimension=\"2\" Position=\"" +
                     std::to_string((2 * i + 1 + other) % 1498) + "\" IPAddress=\"" +
                     (other ? "10.0.0.2" : "") + "\" Port=\"" + (other ? "502" : "") + "\" EthType=\"" +
                     (other ? "UDP" : "") + "\" InputTemplate=\"\" Template=\"$VALUE$\" Mnemonic=\"" +
                     (other ? "m" : "") + "\"/>";
    }
    return "<MQTT_Set_Topic><MQTT_Publish>" + publish + "</MQTT_Publish><MQTT_Subscribe>" + subscribe +
           "</MQTT_Subscribe></MQTT_Set_Topic>";
}

// A temporary project folder under the "cfr117-bench" prefix.
struct Temp_Folder : bench::Temp_Project {
    Temp_Folder() : Temp_Project("cfr117-bench") {}
};

// The ParGen file also differs between the two sides: its client ID is "a" or "b".
void Write_Configuration(const Temp_Folder& folder, const fs::path& sub, bool changed) {
    folder.Write(sub / "ParGen.xml",
                 "<Par_Gen><MQTT_Client_ID>" + std::string(changed ? "b" : "a") +
                     "</MQTT_Client_ID><MQTT_Server_Port>1883</MQTT_Server_Port></Par_Gen>");
    folder.Write(sub / "OPC_UA_Server.xml", Variables(changed));
    folder.Write(sub / "MQTT_Set_Topic.xml", Topics(changed));
}

// Both configurations are written once, on the first call, under "old" and "new". The statics keep
// the folder alive until the program exits.
const Temp_Folder& Two_Configurations() {
    static const Temp_Folder folder;
    static const bool written = [] {
        Write_Configuration(folder, "old", false);
        Write_Configuration(folder, "new", true);
        return true;
    }();
    (void)written;
    return folder;
}

void BM_Baseline_Read_Both_Configurations(benchmark::State& bench) {
    const Temp_Folder& folder = Two_Configurations();
    for (auto _ : bench) {
        // Reads only, no comparison: the figure the diff's goal is set against.
        benchmark::DoNotOptimize(cfr::Read_Configuration((folder.Dir() / "old").string()));
        benchmark::DoNotOptimize(cfr::Read_Configuration((folder.Dir() / "new").string()));
    }
    bench.SetLabel("floor of the diff: at most 3 times this");
}
BENCHMARK(BM_Baseline_Read_Both_Configurations)->Unit(benchmark::kMillisecond);

void BM_Diff_Full_Configurations(benchmark::State& bench) {
    const Temp_Folder& folder = Two_Configurations();
    std::size_t changes = 0;
    for (auto _ : bench) {
        // Both reads run inside the timed loop, since the goal includes reading.
        const cfr::Config_Diff diff =
            cfr::Diff_Configurations(cfr::Read_Configuration((folder.Dir() / "old").string()),
                                     cfr::Read_Configuration((folder.Dir() / "new").string()));
        changes = diff.changes.size();
    }
    bench.counters["changes"] = static_cast<double>(changes);
    bench.SetLabel("goal: under 20 ms, reading included");
}
BENCHMARK(BM_Diff_Full_Configurations)->Unit(benchmark::kMillisecond);

// A fresh folder is used. Twenty deployment records alternate between two addresses, so ten belong
// to the address queried. Each record is one minute later than the one before, which fixes which
// record is last.
void BM_Update_Dialog_Change_Count(benchmark::State& bench) {
    Temp_Folder folder;
    Write_Configuration(folder, "", false);
    folder.Write("Ethernet_Update.xml", "<job/>");
    for (int i = 0; i < 20; ++i) {
        cfr::Deployment_Input input;
        input.address = i % 2 ? "10.0.0.1" : "192.168.2.205";
        input.job_file = (folder.Dir() / "Ethernet_Update.xml").string();
        input.time = std::chrono::system_clock::time_point(std::chrono::minutes(29000000 + i));
        cfr::Write_Deployment_Record(folder.Path(), input);
    }
    // Rewrites the configuration in its changed form after the records are written, so the count
    // has changes to find.
    Write_Configuration(folder, "", true);
    for (auto _ : bench)
        benchmark::DoNotOptimize(cfr::Changes_Since_Last_Update(folder.Path(), "192.168.2.205"));
    bench.SetLabel("goal: within one frame, 16 ms (20 records)");
}
BENCHMARK(BM_Update_Dialog_Change_Count)->Unit(benchmark::kMillisecond);

// A folder whose history holds `count` entries like the ones a save of one parameter leaves,
// chained as the program chains them, each signed with `key` when one is given. The recorded
// copies are left out: the chain is what is measured.
struct Long_History {
    // Owns the folder, so the history lives as long as the object.
    Temp_Folder folder;
    std::string signers; // allowed signers for `key`
    // Set to false when signing an entry fails; the benchmarks then skip.
    bool ok = true;
};

void Make_Long_History(Long_History& made, int count, const std::string& key = {}) {
    Temp_Folder& folder = made.folder;
    folder.Write("ParGen.xml", "<Par_Gen><MQTT_Client_ID>0</MQTT_Client_ID></Par_Gen>");
    cfr::History_Stamp stamp;
    stamp.who = {"anna", "desk"};
    stamp.signing_key = key;
    cfr::Note_Outside_Changes(folder.Path(), "bench", stamp);
    std::string line;
    {
        std::ifstream in(folder.Dir() / cfr::History_File_Name);
        // Only the first line is kept, so the file must hold a single entry at this point.
        std::getline(in, line);
    }
    std::string history = line + "\n";
    std::string previous = line;
    for (int i = 2; i <= count; ++i) {
        std::string entry =
            "{\"seq\":" + std::to_string(i) + ",\"prev\":\"" + cfr::Sha256_Hex(previous) +
            "\",\"time\":\"2026-12-13T11:30:05Z\",\"user\":\"anna\",\"host\":\"desk\",\"kind\":"
            "\"save\",\"source\":\"Parameters window\",\"files\":{},\"changes\":[{\"section\":"
            "\"Parameters\",\"kind\":\"changed\",\"key\":\"MQTT_Client_ID\",\"fields\":[{\"field\":"
            "\"value\",\"old\":\"" +
            std::to_string(i - 1) + "\",\"new\":\"" + std::to_string(i) + "\"}]}]}";
        // Signing happens before the line is chained. If it fails, the function returns early, the
        // history file stays at its first entry and ok is false.
        if (!key.empty()) {
            const cfr::Line_Signature signature = cfr::Sign_History_Line(entry, key);
            if (!signature.ok) {
                made.ok = false;
                return;
            }
            entry = cfr::With_Signature(entry, signature.sig);
        }
        history += entry + "\n";
        // The next hash covers the signed line, so signatures are part of the chain.
        previous = std::move(entry);
    }
    // Replaces the one-line file with the whole chain in a single write.
    folder.Write(cfr::History_File_Name, history);
    // Removes the recorded copies, so verification times the chain alone.
    fs::remove_all(folder.Dir() / ".history");
}

void BM_Baseline_Read_History_10000_Entries(benchmark::State& bench) {
    // Static and built once, because the benchmark body may run several times.
    static Long_History made;
    static const bool once = (Make_Long_History(made, 10000), true);
    (void)once;
    const fs::path file = made.folder.Dir() / cfr::History_File_Name;
    for (auto _ : bench) benchmark::DoNotOptimize(cfr::Read_File(file));
    bench.SetLabel("floor of --verify: reading the file");
}
BENCHMARK(BM_Baseline_Read_History_10000_Entries)->Unit(benchmark::kMillisecond);

void BM_History_Verify_10000_Entries(benchmark::State& bench) {
    Long_History made;
    // Built outside the timed loop, so only verification is measured.
    Make_Long_History(made, 10000);
    bool ok = false;
    for (auto _ : bench) ok = cfr::Verify_History(made.folder.Path()).ok;
    // Only the last iteration's result is checked.
    if (!ok) bench.SkipWithError("the chain of the benchmark's history does not verify");
    bench.SetLabel("goal: under 1 s");
}
BENCHMARK(BM_History_Verify_10000_Entries)->Unit(benchmark::kMillisecond);

// 1 000 entries signed with an Ed25519 key, every signature checked (in this process).
void BM_History_Verify_1000_Signed_Entries(benchmark::State& bench) {
    const std::string keygen = cfr::Find_On_Path("ssh-keygen", cfr::Program_Search_Path());
    if (keygen.empty()) {
        bench.SkipWithError("ssh-keygen is not installed");
        return;
    }
    Temp_Folder keys;
    const std::string key = (keys.Dir() / "anna").string();
    cfr::Posix_Program_Starter starter;
    cfr::Steady_Clock clock;
    // Creates an Ed25519 key pair with an empty passphrase at `key` and `key`.pub. The run's
    // result is not checked here; a missing .pub file is caught below.
    cfr::Run_Program(keygen, {"-q", "-t", "ed25519", "-N", "", "-f", key}, starter, clock, nullptr);
    const std::optional<std::string> public_key = cfr::Read_File(key + ".pub");
    Long_History made;
    if (public_key) Make_Long_History(made, 1000, key);
    if (!public_key || !made.ok) {
        bench.SkipWithError("the benchmark's entries could not be signed");
        return;
    }
    // An allowed-signers line: the principal, then the public key text.
    const cfr::Allowed_Signers signers = cfr::Read_Allowed_Signers_Text("anna " + *public_key);
    cfr::History_Verify verify;
    for (auto _ : bench) verify = cfr::Verify_History(made.folder.Path(), &signers);
    // Requires all 1000 signatures to be checked, the first entry's included, since the stamp
    // carried the key.
    if (!verify.ok || verify.signed_entries != 1000)
        bench.SkipWithError("the signed history of the benchmark does not verify");
    bench.SetLabel("goal: under 5 s");
}
BENCHMARK(BM_History_Verify_1000_Signed_Entries)->Unit(benchmark::kMillisecond);

// One save of the full MQTT topic file after a change of one rule, without and with history. The
// save with history is the topics window's: the file and its side made from the tables, then the
// file written while the history compares, and the entry appended.
void Save_Topics(benchmark::State& bench, bool with_history) {
    Temp_Folder folder;
    Write_Configuration(folder, "", false);
    cfr::Shared_State state;
    cfr::Rule_Table pub = cfr::Make_MQTT_Table(cfr::MQTT_List::Publish);
    cfr::Rule_Table sub = cfr::Make_MQTT_Table(cfr::MQTT_List::Subscribe);
    const std::string path = (folder.Dir() / "MQTT_Set_Topic.xml").string();
    cfr::Load_MQTT_Set_Topic(path, pub, sub, state);
    // Starts the history from the current files, so each save has a base to compare against.
    if (with_history) cfr::Note_Outside_Changes(folder.Path(), "bench");
    int n = 0;
    int changes = 0;
    for (auto _ : bench) {
        // Every iteration changes one publish row's position, cycling through rows 1 to 1024 and
        // values 1 to 1400, so each save has something new to write.
        pub.Set_Text(1 + n % 1024, cfr::MQTT_Position_Col, std::to_string(1 + n % 1400));
        ++n;
        if (!with_history) {
            if (!cfr::Save_MQTT_Set_Topic(path, pub, sub).ok) bench.SkipWithError("save failed");
            continue;
        }
        const cfr::History_Save done = cfr::Save_With_History(
            path, cfr::Saved_MQTT_Set_Topic(pub, sub, folder.Path()), folder.Path(), "bench");
        if (!done.save.ok) bench.SkipWithError("save failed");
        if (!done.history.ok) bench.SkipWithError("history failed");
        changes += done.history.changes;
    }
    // A run in which no save recorded a change would not be timing the history at all.
    if (with_history && changes == 0) bench.SkipWithError("no change was recorded");
}

void BM_Baseline_Save_Without_History(benchmark::State& bench) {
    Save_Topics(bench, false);
    bench.SetLabel("floor of the save with history: at most 1.5 times this");
}
BENCHMARK(BM_Baseline_Save_Without_History)->Unit(benchmark::kMillisecond);

void BM_Save_With_History(benchmark::State& bench) {
    Save_Topics(bench, true);
    bench.SetLabel("goal: at most 1.5 times the save without");
}
BENCHMARK(BM_Save_With_History)->Unit(benchmark::kMillisecond);

} // namespace
