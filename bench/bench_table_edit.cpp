// Editing the publish table as a spreadsheet at its largest (1024 rules): a full block pasted
// (every cell checked, one undo step recorded), its undo and redo, copying the whole table as
// both clipboard formats, find over both tables with no match, Replace All over every topic, and
// the memory of the history after 50 full-table pastes. The baseline of each is setting the same
// cells directly in the table.

#include "core/edit/edit_history.h"
#include "core/edit/table_edit.h"
#include "core/lang/text_table.h"
#include "core/tables/mqtt_tables.h"

#include "bench_texts.h"

#include <benchmark/benchmark.h>

namespace {

using cfr::bench::Texts;

// The shown columns of a full publish table, as a block copied from a spreadsheet; `round`
// changes every text so that successive pastes change every cell.
cfr::Cell_Block Publish_Block(int round) {
    cfr::Cell_Block block;
    for (int row = 1; row <= cfr::MQTT_Max_Rules; ++row) {
        const std::string n = std::to_string(row) + "_" + std::to_string(round);
        block.push_back({"plant/north/line" + std::to_string(row % 8) + "/sensor/" + n, "N", "1",
                         row % 2 ? "Int" : "Float", "4", std::to_string(row % 1496),
                         "{\"value\": $VALUE$,\n \"tag\": \"sensor " + n + "\"}", "Y", "N", "1000",
                         "Sensor " + n + " temperature"});
    }
    return block;
}

cfr::Selection At_First_Cell() {
    return {{{1, 1, 1, 1}}, {1, 1}};
}

// Baseline: the same cells set straight into the table, no checks, no history.
void BM_Baseline_Set_Cells_Directly(benchmark::State& state) {
    const cfr::Cell_Block block = Publish_Block(1);
    cfr::Rule_Table table = cfr::Make_MQTT_Table(cfr::MQTT_List::Publish);
    const std::vector<int> shown = cfr::Shown_Columns(table);
    for (auto _ : state) {
        for (std::size_t r = 0; r < block.size(); ++r)
            for (std::size_t c = 0; c < block[r].size(); ++c)
                table.Set_Text(static_cast<int>(r) + 1, shown[c], block[r][c]);
        benchmark::DoNotOptimize(table);
    }
}
BENCHMARK(BM_Baseline_Set_Cells_Directly)->Unit(benchmark::kMillisecond);

// Parsing the clipboard text, checking and setting every cell, recording the undo step.
void BM_Paste_Full_Publish_Block(benchmark::State& state) {
    const std::string text[2] = {cfr::Block_Tsv(Publish_Block(1)), cfr::Block_Tsv(Publish_Block(2))};
    cfr::Rule_Table table = cfr::Make_MQTT_Table(cfr::MQTT_List::Publish);
    cfr::Edit_History history;
    history.Reset(table);
    const cfr::Edit_Rules rules = cfr::MQTT_Edit_Rules(cfr::MQTT_List::Publish);
    int round = 0;
    for (auto _ : state) {
        const cfr::Clip_Read read =
            cfr::Read_Clip({.libreoffice_tsv = {}, .html = {}, .plain = text[round++ % 2]});
        const cfr::Edit_Result result = cfr::Paste_Block(table, At_First_Cell(), read.cells, rules, Texts());
        if (!result.Done()) state.SkipWithError(result.refusal.c_str());
        history.Record(table);
    }
}
BENCHMARK(BM_Paste_Full_Publish_Block)->Unit(benchmark::kMillisecond);

void BM_Undo_And_Redo_Full_Paste(benchmark::State& state) {
    cfr::Rule_Table table = cfr::Make_MQTT_Table(cfr::MQTT_List::Publish);
    cfr::Edit_History history;
    history.Reset(table);
    (void)cfr::Paste_Block(table, At_First_Cell(), Publish_Block(1),
                           cfr::MQTT_Edit_Rules(cfr::MQTT_List::Publish), Texts());
    history.Record(table);
    for (auto _ : state) {
        benchmark::DoNotOptimize(history.Undo(table));
        benchmark::DoNotOptimize(history.Redo(table));
    }
    state.SetLabel("one undo plus one redo");
}
BENCHMARK(BM_Undo_And_Redo_Full_Paste)->Unit(benchmark::kMillisecond);

void BM_Copy_Whole_Publish_Table(benchmark::State& state) {
    cfr::Rule_Table table = cfr::Make_MQTT_Table(cfr::MQTT_List::Publish);
    (void)cfr::Paste_Block(table, At_First_Cell(), Publish_Block(1),
                           cfr::MQTT_Edit_Rules(cfr::MQTT_List::Publish), Texts());
    const cfr::Selection all{{{1, 1, cfr::MQTT_Max_Rules, table.Col_Count() - 1}}, {1, 1}};
    for (auto _ : state) {
        const std::optional<cfr::Cell_Block> block = cfr::Copy_Block(table, all);
        benchmark::DoNotOptimize(cfr::Block_Tsv(*block));
        benchmark::DoNotOptimize(cfr::Block_Sylk(*block));
    }
}
BENCHMARK(BM_Copy_Whole_Publish_Table)->Unit(benchmark::kMillisecond);

// Worst case: nothing matches, so every text cell of both tables is looked at.
void BM_Find_Next_No_Match_Two_Tables(benchmark::State& state) {
    cfr::Rule_Table pub = cfr::Make_MQTT_Table(cfr::MQTT_List::Publish);
    cfr::Rule_Table sub = cfr::Make_MQTT_Table(cfr::MQTT_List::Subscribe);
    (void)cfr::Paste_Block(pub, At_First_Cell(), Publish_Block(1),
                           cfr::MQTT_Edit_Rules(cfr::MQTT_List::Publish), Texts());
    cfr::Cell_Block sub_block = Publish_Block(1);
    for (auto& row : sub_block) row = {row[0], row[2], row[3], row[4], row[5], row[6], row[10]};
    (void)cfr::Paste_Block(sub, At_First_Cell(), sub_block, cfr::MQTT_Edit_Rules(cfr::MQTT_List::Subscribe),
                           Texts());
    for (auto _ : state) {
        benchmark::DoNotOptimize(cfr::Find_Match(pub, {1, 1}, "no such text", true));
        benchmark::DoNotOptimize(cfr::Find_Match(sub, {1, 1}, "no such text", true));
    }
    state.SetLabel("2 x 1024 rows");
}
BENCHMARK(BM_Find_Next_No_Match_Two_Tables)->Unit(benchmark::kMicrosecond);

void BM_Replace_All_1024_Topics(benchmark::State& state) {
    cfr::Rule_Table table = cfr::Make_MQTT_Table(cfr::MQTT_List::Publish);
    (void)cfr::Paste_Block(table, At_First_Cell(), Publish_Block(1),
                           cfr::MQTT_Edit_Rules(cfr::MQTT_List::Publish), Texts());
    const char* words[2] = {"north", "south"};
    int round = 0;
    for (auto _ : state) {
        const cfr::Edit_Result result =
            cfr::Replace_All(table, words[round % 2], words[(round + 1) % 2],
                             cfr::MQTT_Edit_Rules(cfr::MQTT_List::Publish), Texts());
        ++round;
        if (result.cells != cfr::MQTT_Max_Rules) state.SkipWithError("not every topic replaced");
    }
}
BENCHMARK(BM_Replace_All_1024_Topics)->Unit(benchmark::kMillisecond);

// The memory the history holds after 50 pastes that each change every cell of the table.
void BM_History_Memory_50_Full_Pastes(benchmark::State& state) {
    for (auto _ : state) {
        cfr::Rule_Table table = cfr::Make_MQTT_Table(cfr::MQTT_List::Publish);
        cfr::Edit_History history;
        history.Reset(table);
        for (int round = 0; round < 50; ++round) {
            (void)cfr::Paste_Block(table, At_First_Cell(), Publish_Block(round),
                                   cfr::MQTT_Edit_Rules(cfr::MQTT_List::Publish), Texts());
            history.Record(table);
        }
        state.counters["history_MB"] = static_cast<double>(history.Bytes()) / (1024.0 * 1024.0);
        state.counters["steps"] = static_cast<double>(history.Step_Count());
    }
}
BENCHMARK(BM_History_Memory_50_Full_Pastes)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
