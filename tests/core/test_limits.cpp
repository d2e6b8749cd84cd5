// Inputs far beyond anything the editors write: every reader still ends, with its defaults or
// its error. Deep nesting must not reach recursion anywhere (pugixml parses iteratively and our
// readers only walk children); a language file of a million lines still gives 4200 texts. Time
// and memory of these and of a 50 MB ParGen.xml are measured in bench/bench_limits.cpp.

#include "core/app/settings.h"
#include "core/image/USaveBincc.h"
#include "core/image/bank_inspector.h"
#include "core/lang/text_table.h"
#include "core/params/par_gen_file.h"
#include "core/tables/opc_ua_list.h"
#include "image_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace cfr {
namespace {

constexpr int Depth = 10000;

// `inside` wrapped in `depth` levels of <a>.
std::string Nested(const std::string& inside, int depth = Depth) {
    std::string text;
    text.reserve(7 * static_cast<std::size_t>(depth) + inside.size());
    for (int i = 0; i < depth; ++i) text += "<a>";
    text += inside;
    for (int i = 0; i < depth; ++i) text += "</a>";
    return text;
}

TEST(Limits, Deep_Nesting_In_The_Settings_Leaves_That_Value_At_Its_Default) {
    Shared_State state;
    Read_Settings_Text("<Conf_Settings><lastlang><language>" + Nested("Deutsch") +
                           "</language></lastlang><lastproj><projectname>P</projectname></lastproj>"
                           "</Conf_Settings>",
                       state);
    EXPECT_EQ(state.Language_Name, "English");
    EXPECT_EQ(state.Active_Project_Name, "P");

    Read_Settings_Text(Nested("<lastproj><projectname>P</projectname></lastproj>"), state);
    EXPECT_EQ(state.Active_Project_Name, "");
}

TEST(Limits, Deep_Nesting_In_ParGen_Leaves_That_Element_At_Its_Default) {
    const Par_Read_Result read =
        Read_ParGen_Text("<Par_Gen><MQTT_Server_URL>" + Nested("broker") +
                         "</MQTT_Server_URL><NTP_Poll_Time>60</NTP_Poll_Time></Par_Gen>");
    EXPECT_EQ(read.status, Xml_Load_Status::Ok);
    EXPECT_EQ(read.values[Par("MQTT_Server_URL")], "");
    EXPECT_EQ(read.values[Par("NTP_Poll_Time")], "60");
    EXPECT_EQ(Read_ParGen_Text(Nested("<NTP_Poll_Time>60</NTP_Poll_Time>")).values, Par_Defaults());
}

TEST(Limits, Deep_Nesting_In_The_OPC_UA_List_Is_Ignored_Or_Named) {
    Shared_State state;
    Fill_Default_Texts(state);
    Rule_Table table = OPC_UA_Table();
    const OPC_UA_Load_Result loaded =
        Load_OPC_UA_Server_Text(table,
                                "<OPC_UA_Server><OPC_UA_Server_Variables><row Type=\"Byte\">" + Nested("") +
                                    "</row><row Type=\"Int32\"/></OPC_UA_Server_Variables></OPC_UA_Server>",
                                "OPC_UA_Server.xml", state);
    EXPECT_TRUE(loaded.error.empty()) << loaded.error;
    EXPECT_EQ(table.Text(1, OPC_UA_Col::Type), "Byte");
    EXPECT_EQ(table.Text(2, OPC_UA_Col::Type), "Int32");

    Rule_Table other = OPC_UA_Table();
    const OPC_UA_Load_Result deep_root = Load_OPC_UA_Server_Text(
        other, Nested("<OPC_UA_Server_Variables><row Type=\"Byte\"/></OPC_UA_Server_Variables>"),
        "OPC_UA_Server.xml", state);
    EXPECT_NE(deep_root.error.find(state.Text(1437)), std::string::npos) << deep_root.error;
}

TEST(Limits, Deep_Nesting_In_Every_Project_File_Still_Compiles) {
    const std::string deep = Nested("");
    std::string publish_row = test::Row(test::Publish_Row());
    publish_row.replace(publish_row.size() - 2, 2, ">" + deep + "</row>");
    const test::Project_Files shapes[] = {
        // Inside the values and rows the compiler reads: the value falls back, the rows are read.
        {"<Par_Gen><MQTT_Server_URL>" + deep +
             "</MQTT_Server_URL><Eth_Conn_Device_Name>gw</Eth_Conn_Device_Name></Par_Gen>",
         "<OPC_UA_Server><OPC_UA_Server_Variables><row Enable=\"Y\" Type=\"Byte\" Name=\"n\">" + deep +
             "</row></OPC_UA_Server_Variables></OPC_UA_Server>",
         "<MQTT_Set_Topic><MQTT_Publish>" + publish_row + "</MQTT_Publish></MQTT_Set_Topic>"},
        // As the whole file: nothing is where the compiler looks, every default stands.
        {deep, deep, deep},
    };
    for (const test::Project_Files& files : shapes) {
        const test::Compiled compiled = test::Compile(files);
        ASSERT_TRUE(compiled.result.ok) << compiled.result.error;
        std::array<std::optional<std::string>, 3> banks;
        for (int bank = 1; bank <= 3; ++bank)
            banks[bank - 1] = std::string(compiled.Bank(bank).begin(), compiled.Bank(bank).end());
        const Inspection inspection = Inspect_Banks(banks);
        EXPECT_TRUE(inspection.Consistent()) << Inspection_Text(inspection);
        const bool first = &files == &shapes[0];
        EXPECT_EQ(inspection.Find(1, "Device_Name")->text, first ? "gw" : "");
        EXPECT_EQ(inspection.Find(2, "Num_Var")->number, first ? 1 : 0);
        EXPECT_EQ(inspection.Find(3, "Publish_Topic_Count")->number, first ? 1 : 0);
        EXPECT_EQ(inspection.Find(3, "Server_Address")->text, "");
    }
}

// A million levels would overflow the stack of any reader that recursed over depth.
TEST(Limits, A_Million_Levels_Need_No_Stack_In_Any_Reader) {
    const std::string deep = Nested("", 1'000'000);
    Shared_State state;
    Fill_Default_Texts(state);
    Read_Settings_Text(deep, state);
    EXPECT_EQ(state.Language_Name, "English");
    EXPECT_EQ(Read_ParGen_Text(deep).values, Par_Defaults());
    Rule_Table table = OPC_UA_Table();
    EXPECT_FALSE(Load_OPC_UA_Server_Text(table, deep, "OPC_UA_Server.xml", state).error.empty());
    const test::Compiled compiled = test::Compile({deep, deep, deep});
    EXPECT_TRUE(compiled.result.ok) << compiled.result.error;
}

TEST(Limits, A_Language_File_Of_A_Million_Lines_Gives_4200_Texts) {
    test::Temp_Dir dir;
    std::string file;
    file.reserve(30'000'000);
    for (int line = 0; line < 1'000'000; ++line) {
        // Entries for every index, again and again, between other lines and broken ones.
        switch (line % 4) {
        case 0:
        case 1:
            file += "STR" + std::to_string(line % 5000) + " = text " + std::to_string(line) + "\r\n";
            break;
        case 2:
            file += "; a heading\r\n";
            break;
        default:
            file += "STRx = broken\r\n";
        }
    }
    test::Write_Text(dir / "Big.lng", file);
    Shared_State state;
    Fill_Default_Texts(state);
    Load_Language_File(dir / "Big.lng", state);
    EXPECT_EQ(state.Text_Table.size(), 4200u);
    EXPECT_EQ(state.Text_Table_Size, 4200);
    // A later line wins; indices 4200 to 4999 are out of range.
    EXPECT_EQ(state.Text(0), "text 995000");
    EXPECT_EQ(state.Text(4197), "text 999197");
}

} // namespace
} // namespace cfr
