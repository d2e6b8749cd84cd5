// Spreadsheet import of full tables (1024 topic rules, 250 variables), every row checked, beside
// the time the topic window needs to load the same rules from its own XML file, and the CSV
// reading alone. The goal: 1024 rules imported in under 50 ms.

#include "core/app/xml_util.h"
#include "core/lang/text_table.h"
#include "core/tables/csv.h"
#include "core/tables/mqtt_tables.h"
#include "core/tables/opc_ua_list.h"
#include "core/tables/table_csv.h"

#include "bench_texts.h"

#include <benchmark/benchmark.h>

namespace {

using cfr::bench::Texts;

// A full table of rules as an integrator fills it: long topics, two-line JSON templates.
const cfr::Rule_Table& Full_Table(cfr::MQTT_List list) {
    // Builds a table filled to its full MQTT_Max_Rules rows; the static locals below call it once
    // per list, on the first call of Full_Table, and keep both tables for the whole run.
    static const auto make = [](cfr::MQTT_List which) {
        cfr::Rule_Table table = cfr::Make_MQTT_Table(which);
        const cfr::MQTT_Table_Def& def = cfr::MQTT_Def(which);
        // Rows are numbered from 1 up to and including MQTT_Max_Rules, which is the row count
        // every import below checks against.
        for (int row = 1; row <= cfr::MQTT_Max_Rules; ++row) {
            const std::string n = std::to_string(row);
            // Row 11 gets "plant/north/line3/sensor/11", since 11 % 8 is 3.
            table.Set_Text(row, cfr::MQTT_Topic_Col,
                           "plant/north/line" + std::to_string(row % 8) + "/sensor/" + n);
            table.Set_Text(row, 2, "N");
            table.Set_Text(row, cfr::MQTT_QoS_Col, "1");
            // Odd rows get "Int" and even rows "Float", so both data types pass through export and
            // import.
            table.Set_Text(row, cfr::MQTT_Data_Type_Col, row % 2 ? "Int" : "Float");
            table.Set_Text(row, cfr::MQTT_Dimension_Col, "4");
            // Positions wrap at 1496, so they stay within 0 to 1495; row 1500 gets 4.
            table.Set_Text(row, cfr::MQTT_Position_Col, std::to_string(row % 1496));
            // The template holds a line break, double quotes, a semicolon and a non-ASCII
            // character. Under the usual CSV rules such a cell must be quoted, so the timed import
            // has to read quoted, multi-line fields.
            table.Set_Text(row, def.template_col,
                           "{\"value\": $VALUE$,\n \"tag\": \"sensor " + n + "; °C\"}");
            // A negative on_timer_col marks a list with no timer columns; there the timer and time
            // cells are left empty.
            if (def.on_timer_col >= 0) {
                table.Set_Text(row, def.on_timer_col, "Y");
                table.Set_Text(row, def.time_col, "1000");
            }
            // The last column of the definition gets text with a non-ASCII character.
            table.Set_Text(row, static_cast<int>(def.columns.size()) - 1, "Sensor " + n + " température");
        }
        return table;
    };
    // Both tables are built on the first call, whichever list is asked for.
    static const cfr::Rule_Table publish = make(cfr::MQTT_List::Publish);
    static const cfr::Rule_Table subscribe = make(cfr::MQTT_List::Subscribe);
    return list == cfr::MQTT_List::Publish ? publish : subscribe;
}

// Exported once and shared, so the publish import and the read-only benchmark work on identical
// bytes.
const std::string& Publish_Csv() {
    static const std::string csv =
        cfr::Export_Table_Csv(Full_Table(cfr::MQTT_List::Publish), cfr::Csv_Table::Publish);
    return csv;
}

void Import(benchmark::State& state, const std::string& csv, cfr::Csv_Table which, int rows) {
    for (auto _ : state) {
        const cfr::Csv_Import imported = cfr::Import_Table_Csv(csv, which, Texts());
        // Here a row count below the full table counts as a failure.
        if (imported.rows != rows) state.SkipWithError("the table was not imported whole");
        benchmark::DoNotOptimize(imported.table);
    }
    state.counters["rows"] = rows;
    state.counters["csv_bytes"] = static_cast<double>(csv.size());
}

void BM_Csv_Import_1024_Publish_Rules(benchmark::State& state) {
    Import(state, Publish_Csv(), cfr::Csv_Table::Publish, cfr::MQTT_Max_Rules);
}
BENCHMARK(BM_Csv_Import_1024_Publish_Rules)->Unit(benchmark::kMillisecond);

void BM_Csv_Import_1024_Subscribe_Rules(benchmark::State& state) {
    static const std::string csv =
        cfr::Export_Table_Csv(Full_Table(cfr::MQTT_List::Subscribe), cfr::Csv_Table::Subscribe);
    Import(state, csv, cfr::Csv_Table::Subscribe, cfr::MQTT_Max_Rules);
}
BENCHMARK(BM_Csv_Import_1024_Subscribe_Rules)->Unit(benchmark::kMillisecond);

void BM_Csv_Import_250_Variables(benchmark::State& state) {
    static const std::string csv = [] {
        // CRLF line ends, with the header naming the columns in the order the rows fill them.
        std::string text = "Enable,Type,Position,Length,Name,ReadWrite,Mnemonic\r\n";
        for (int row = 1; row <= 250; ++row)
            text += "Y,Int32," + std::to_string(row * 4) + ",4,Variable_" + std::to_string(row) +
                    ",Read Only,\"Line " + std::to_string(row % 8) + ", sensor\"\r\n";
        return text;
    }();
    Import(state, csv, cfr::Csv_Table::OPC_UA, 250);
}
BENCHMARK(BM_Csv_Import_250_Variables)->Unit(benchmark::kMillisecond);

// Baseline: the topic window loading the same 1024 publish rules from MQTT_Set_Topic.xml.
void BM_Baseline_Load_1024_Rules_From_Xml(benchmark::State& state) {
    // The XML is built once from the full publish table and an empty subscribe table, so it
    // carries the same 1024 rules as the publish CSV.
    static const std::string xml = [] {
        pugi::xml_document document;
        cfr::Build_MQTT_Set_Topic(document, Full_Table(cfr::MQTT_List::Publish),
                                  cfr::Make_MQTT_Table(cfr::MQTT_List::Subscribe));
        return cfr::Xml_To_String(document);
    }();
    for (auto _ : state) {
        // Fresh tables on each pass, so each load starts from empty tables.
        cfr::Rule_Table pub = cfr::Make_MQTT_Table(cfr::MQTT_List::Publish);
        cfr::Rule_Table sub = cfr::Make_MQTT_Table(cfr::MQTT_List::Subscribe);
        // The load is taken as whole only when its error text is empty.
        if (!cfr::Load_MQTT_Set_Topic_Text(xml, "MQTT_Set_Topic.xml", pub, sub, Texts()).error.empty())
            state.SkipWithError("the file was not loaded whole");
        benchmark::DoNotOptimize(pub);
    }
    state.counters["xml_bytes"] = static_cast<double>(xml.size());
}
BENCHMARK(BM_Baseline_Load_1024_Rules_From_Xml)->Unit(benchmark::kMillisecond);

// Reading the CSV alone, without the checks and the table.
void BM_Csv_Read_Only(benchmark::State& state) {
    // The gap between this and the publish import is the cost of the row checks and of filling the
    // table.
    for (auto _ : state) benchmark::DoNotOptimize(cfr::Read_Csv(Publish_Csv()));
}
BENCHMARK(BM_Csv_Read_Only)->Unit(benchmark::kMillisecond);

void BM_Csv_Export_1024_Publish_Rules(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(
            cfr::Export_Table_Csv(Full_Table(cfr::MQTT_List::Publish), cfr::Csv_Table::Publish));
}
BENCHMARK(BM_Csv_Export_1024_Publish_Rules)->Unit(benchmark::kMillisecond);

} // namespace
