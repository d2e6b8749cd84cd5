// Timing of the rule grid at its largest: 1025 rows by 18 columns, every rule filled. Builds and
// shows the grid, scrolls to the end and back, shifts rows and fits a column to its contents.

#include "core/edit/clip_text.h"
#include "core/lang/text_table.h"
#include "core/tables/mqtt_tables.h"
#include "core/tables/rule_table.h"
#include "gui/widgets/rule_grid.h"
#include "qt_bench_support.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <memory>

using namespace cfr;
using namespace cfr::gui;

namespace {

std::vector<Rule_Column> Columns() {
    const std::vector<std::string> qos = {"0", "1", "2"};
    const std::vector<std::string> types = {"Int", "Float", "String", "Base64"};
    return {{.width = 40},
            {.width = 300, .colour = 0xE0FAFE},
            {.width = 60, .editor = Cell_Editor::Check, .colour = 0xD5D5FF, .align = Cell_Align::Centre},
            {.width = 80, .editor = Cell_Editor::List, .items = qos, .colour = 0xD5D5FF},
            {.width = 80, .editor = Cell_Editor::List, .items = types, .colour = 0xA8FFA8},
            {.width = 80, .colour = 0xA8FFA8},
            {.width = 80, .colour = 0xFCD6F4},
            {.width = 100, .shown = false, .colour = 0xA8FFA8},
            {.width = 120, .shown = false, .colour = 0xA8FFA8},
            {.width = 130, .editor = Cell_Editor::Combo, .items = {"$VALUE$"}, .colour = 0xFFFFA8},
            {.width = 75, .editor = Cell_Editor::Check, .colour = 0xFFD8B0, .align = Cell_Align::Centre},
            {.width = 55, .editor = Cell_Editor::Check, .shown = false, .align = Cell_Align::Centre},
            {.width = 64, .editor = Cell_Editor::Check, .colour = 0xFFD8B0, .align = Cell_Align::Centre},
            {.width = 70, .colour = 0xFFD8B0},
            {.width = 60, .editor = Cell_Editor::List, .shown = false},
            {.width = 40, .editor = Cell_Editor::Check, .shown = false, .align = Cell_Align::Centre},
            {.width = 80, .editor = Cell_Editor::Check, .shown = false, .align = Cell_Align::Centre},
            {.width = 170}};
}

Rule_Table Full_Table() {
    Rule_Table table(Columns(), 1025);
    table.Number_Rows();
    for (int col = 0; col < table.Col_Count(); ++col) table.Set_Text(0, col, "Header " + std::to_string(col));
    for (int row = 1; row < table.Row_Count(); ++row) {
        const std::string n = std::to_string(row);
        const std::vector<std::string> texts = {
            "plant/line1/sensor" + n, "Y", "1", "Int", "4",    n,  "",  "",
            "{\"v\":$VALUE$}",        "Y", "N", "N",   "1000", "", "N", "N",
            "Sensor number " + n};
        for (int col = 1; col < table.Col_Count(); ++col)
            table.Set_Text(row, col, texts[std::size_t(col - 1)]);
    }
    return table;
}

std::unique_ptr<Rule_Grid> Shown_Grid() {
    auto grid = std::make_unique<Rule_Grid>();
    grid->resize(1100, 228); // the grid's share of the editor window
    grid->Set_Table(Full_Table());
    grid->show();
    QApplication::processEvents();
    grid->viewport()->repaint();
    return grid;
}

void BM_Build_And_Show_1025x18(benchmark::State& state) {
    const Rule_Table table = Full_Table();
    for (auto _ : state) {
        auto grid = std::make_unique<Rule_Grid>();
        grid->resize(1100, 228);
        grid->Set_Table(table);
        grid->show();
        QApplication::processEvents();
        grid->viewport()->repaint();
    }
}
BENCHMARK(BM_Build_And_Show_1025x18)->Unit(benchmark::kMillisecond);

// Baseline: a plain QTableView over a QStandardItemModel holding the same texts (one item object
// per cell, the default delegate), built and shown the same way.
std::unique_ptr<QStandardItemModel> Standard_Model(const Rule_Table& table) {
    auto model = std::make_unique<QStandardItemModel>(table.Row_Count() - 1, table.Col_Count() - 1);
    for (int row = 1; row < table.Row_Count(); ++row)
        for (int col = 1; col < table.Col_Count(); ++col)
            model->setItem(row - 1, col - 1, new QStandardItem(QString::fromStdString(table.Text(row, col))));
    return model;
}

void BM_Baseline_Standard_Model_Build_And_Show(benchmark::State& state) {
    const Rule_Table table = Full_Table();
    for (auto _ : state) {
        auto model = Standard_Model(table);
        auto view = std::make_unique<QTableView>();
        view->resize(1100, 228);
        view->setModel(model.get());
        view->show();
        QApplication::processEvents();
        view->viewport()->repaint();
    }
}
BENCHMARK(BM_Baseline_Standard_Model_Build_And_Show)->Unit(benchmark::kMillisecond);

void BM_Baseline_Standard_Model_Scroll_To_End_And_Back(benchmark::State& state) {
    const auto model = Standard_Model(Full_Table());
    QTableView view;
    view.resize(1100, 228);
    view.setModel(model.get());
    view.show();
    QApplication::processEvents();
    for (auto _ : state) {
        view.scrollToBottom();
        view.viewport()->repaint();
        view.scrollToTop();
        view.viewport()->repaint();
    }
}
BENCHMARK(BM_Baseline_Standard_Model_Scroll_To_End_And_Back)->Unit(benchmark::kMicrosecond);

// One round: scroll to the last rule and paint, back to the first and paint.
void BM_Scroll_To_End_And_Back(benchmark::State& state) {
    auto grid = Shown_Grid();
    for (auto _ : state) {
        grid->scrollToBottom();
        grid->viewport()->repaint();
        grid->scrollToTop();
        grid->viewport()->repaint();
    }
}
BENCHMARK(BM_Scroll_To_End_And_Back)->Unit(benchmark::kMicrosecond);

// Scrolling row by row through the whole table with the scroll bar, painting every step.
void BM_Scroll_Every_Row(benchmark::State& state) {
    auto grid = Shown_Grid();
    QScrollBar* bar = grid->verticalScrollBar();
    for (auto _ : state) {
        for (int value = bar->minimum(); value <= bar->maximum(); ++value) {
            bar->setValue(value);
            grid->viewport()->repaint();
        }
        bar->setValue(bar->minimum());
    }
}
BENCHMARK(BM_Scroll_Every_Row)->Unit(benchmark::kMillisecond);

// Delete row 1 and insert it again (every rule row shifts twice), then show the result.
void BM_Delete_Insert_Row_And_Refresh(benchmark::State& state) {
    auto grid = Shown_Grid();
    for (auto _ : state) {
        Delete_Row(grid->Table(), 1);
        Insert_Row(grid->Table(), 1, false);
        grid->Refresh();
        grid->viewport()->repaint();
    }
}
BENCHMARK(BM_Delete_Insert_Row_And_Refresh)->Unit(benchmark::kMicrosecond);

// Header double click with the option on: fit the topic column to all 1024 rules.
void BM_Auto_Size_Column(benchmark::State& state) {
    auto grid = Shown_Grid();
    for (auto _ : state) {
        grid->setColumnWidth(0, 50);
        grid->Auto_Size_Column(1);
    }
}
BENCHMARK(BM_Auto_Size_Column)->Unit(benchmark::kMillisecond);

// A whole publish table as a spreadsheet would put it on the clipboard; `round` changes every text.
std::string Publish_Clipboard(int round) {
    cfr::Cell_Block block;
    for (int row = 1; row <= MQTT_Max_Rules; ++row) {
        const std::string n = std::to_string(row) + "_" + std::to_string(round);
        block.push_back({"plant/line1/sensor" + n, "N", "1", row % 2 ? "Int" : "Float", "4",
                         std::to_string(row % 1496), "{\"v\":$VALUE$}", "Y", "N", "1000", "Sensor " + n});
    }
    return cfr::Block_Tsv(block);
}

struct Editing_Grid {
    Shared_State texts;
    bench::Bench_Message_Box messages;
    std::unique_ptr<Rule_Grid> grid = std::make_unique<Rule_Grid>();
    Editing_Grid() {
        Fill_Default_Texts(texts);
        grid->resize(1100, 228);
        grid->Set_Table(Make_MQTT_Table(MQTT_List::Publish));
        grid->Set_Editing(MQTT_Edit_Rules(MQTT_List::Publish), texts, messages);
        grid->show();
        QApplication::processEvents();
    }
};

// Ctrl+V of a full 1024-row block at the first cell: clipboard read, every cell checked, one
// undo step, the grid repainted.
void BM_Paste_Full_Publish_Block_Checked_And_Shown(benchmark::State& state) {
    Editing_Grid editing;
    const QString clips[2] = {QString::fromStdString(Publish_Clipboard(1)),
                              QString::fromStdString(Publish_Clipboard(2))};
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto* mime = new QMimeData;
        mime->setText(clips[round++ % 2]);
        QGuiApplication::clipboard()->setMimeData(mime);
        editing.grid->Select_Cells({1, 1}, {1, 1});
        state.ResumeTiming();
        editing.grid->Paste();
        editing.grid->viewport()->repaint();
    }
    if (editing.messages.errors > 0) state.SkipWithError("the paste was refused");
}
BENCHMARK(BM_Paste_Full_Publish_Block_Checked_And_Shown)->Unit(benchmark::kMillisecond);

// Baseline: the same texts set straight into the table, then the grid refreshed and repainted.
void BM_Baseline_Set_Same_Cells_And_Show(benchmark::State& state) {
    Editing_Grid editing;
    const cfr::Clip_Read blocks[2] = {cfr::Parse_Tsv(Publish_Clipboard(1)),
                                      cfr::Parse_Tsv(Publish_Clipboard(2))};
    const std::vector<int> shown = Shown_Columns(editing.grid->Table());
    int round = 0;
    for (auto _ : state) {
        const cfr::Cell_Block& block = blocks[round++ % 2].cells;
        for (std::size_t r = 0; r < block.size(); ++r)
            for (std::size_t c = 0; c < block[r].size(); ++c)
                editing.grid->Table().Set_Text(static_cast<int>(r) + 1, shown[c], block[r][c]);
        editing.grid->Refresh();
        editing.grid->viewport()->repaint();
    }
}
BENCHMARK(BM_Baseline_Set_Same_Cells_And_Show)->Unit(benchmark::kMillisecond);

// Ctrl+Z and Ctrl+Y of that paste, each repainted.
void BM_Undo_Redo_Full_Paste_Shown(benchmark::State& state) {
    Editing_Grid editing;
    auto* mime = new QMimeData;
    mime->setText(QString::fromStdString(Publish_Clipboard(1)));
    QGuiApplication::clipboard()->setMimeData(mime);
    editing.grid->Paste();
    for (auto _ : state) {
        editing.grid->Undo();
        editing.grid->viewport()->repaint();
        editing.grid->Redo();
        editing.grid->viewport()->repaint();
    }
    state.SetLabel("one undo plus one redo");
}
BENCHMARK(BM_Undo_Redo_Full_Paste_Shown)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return cfr::bench::Run_Window_Benchmarks(argc, argv);
}
