// A configuration written by the editors' own save functions goes through the command line's
// check, compile and inspect, and every value lands in the banks where the gateway looks for it.

#include "core/image/bank_inspector.h"
#include "core/lang/text_table.h"
#include "core/params/par_gen_elements.h"
#include "core/params/par_gen_file.h"
#include "core/tables/mqtt_tables.h"
#include "core/tables/opc_ua_list.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace cfr {
namespace {

// Runs the command line and returns its exit code, with standard output and error joined into one
// string for the failure messages.
int Run_Cli(const std::vector<std::string>& args, std::string* out) {
    const test::Run_Result result = test::Run_Cli(args);
    *out = result.out + result.err;
    return result.exit_code;
}

TEST(End_To_End, Editor_Files_Compile_And_Decode_To_Their_Values) {
    test::Temp_Dir dir;
    Shared_State state;
    Fill_Default_Texts(state);

    // Starts from the defaults so only these five values differ, then saves through the editor's
    // own ParGen writer.
    Par_Values values = Par_Defaults();
    values[Par("Eth_Conn_Device_Name")] = "gateway-7";
    values[Par("OPC_UA_Server_IP4")] = "77";
    values[Par("OPC_UA_Server_Port")] = "4841";
    values[Par("MQTT_Server_URL")] = "broker.local";
    values[Par("NTP_Poll_Time")] = "3600";
    ASSERT_TRUE(Save_ParGen_File(dir / "ParGen.xml", values).ok);

    Rule_Table variables = OPC_UA_Table();
    // Row 1: column 2 is the type, VarSetLength sets the length that type needs, column 3 is the
    // position, column 5 is the name.
    variables.Set_Text(1, 2, "Float");
    VarSetLength(variables, "Float", 1);
    variables.Set_Text(1, 3, "12");
    variables.Set_Text(1, 5, "Temperature");
    test::Fake_Message_Box messages;
    ASSERT_TRUE(Save_OPC_UA_Server(variables, (dir / "OPC_UA_Server.xml").string(), state, messages));

    Rule_Table pub = Make_MQTT_Table(MQTT_List::Publish);
    Rule_Table sub = Make_MQTT_Table(MQTT_List::Subscribe);
    // Entry 0 is never written: the loop fills columns 1 to 17 from the entries of the same index.
    const char* publish_row[] = {"",        "plant/temp", "Y", "1", "Float", "4", "12", "",  "",
                                 "$VALUE$", "Y",          "",  "N", "",      "",  "N",  "N", "T1"};
    for (int col = 1; col < 18; ++col) pub.Set_Text(1, col, publish_row[col]);
    // As above, columns 1 to 14 from the entries of the same index.
    const char* subscribe_row[] = {"", "plant/set", "", "0",       "Int", "2", "20", "",
                                   "", "",          "", "$VALUE$", "N",   "N", "S1"};
    for (int col = 1; col < 15; ++col) sub.Set_Text(1, col, subscribe_row[col]);
    ASSERT_TRUE(Save_MQTT_Set_Topic(dir / "MQTT_Set_Topic.xml", pub, sub).ok);

    std::string out;
    // compile must succeed because inspect reads the banks it writes; each command's output is
    // shown when it fails.
    EXPECT_EQ(Run_Cli({"check", dir.str()}, &out), 0) << out;
    ASSERT_EQ(Run_Cli({"compile", dir.str()}, &out), 0) << out;
    EXPECT_EQ(Run_Cli({"inspect", dir.str()}, &out), 0) << out;

    const Inspection image = Inspect_Image_Folder(dir.str());
    ASSERT_TRUE(image.Consistent());
    // A missing field, or one without a value, gives -1 or "(none)", so a failed compare shows the
    // gap instead of dereferencing a null pointer.
    const auto number = [&](int bank, const char* name) {
        const Inspected_Field* field = image.Find(bank, name);
        return field && field->number ? *field->number : -1;
    };
    const auto text = [&](int bank, const char* name) {
        const Inspected_Field* field = image.Find(bank, name);
        return field && field->text ? *field->text : std::string("(none)");
    };
    // The OPC UA values land in bank 2: the port from ParGen, and the variable from
    // OPC_UA_Server.xml with the length 4 that VarSetLength set for Float.
    EXPECT_EQ(number(2, "Port"), 4841);
    EXPECT_EQ(number(2, "Num_Var"), 1);
    EXPECT_EQ(text(2, "Variables[0].Add_Name"), "Temperature");
    EXPECT_EQ(number(2, "Variables[0].VarType"), 9);
    EXPECT_EQ(number(2, "Variables[0].Position"), 12);
    EXPECT_EQ(number(2, "Variables[0].Length"), 4);
    // The MQTT server, the NTP poll time and the counts of publish and subscribe rules land in
    // bank 3.
    EXPECT_EQ(text(3, "Server_Address"), "broker.local");
    EXPECT_EQ(number(3, "NTP_Server_Poll"), 3600);
    EXPECT_EQ(number(3, "Publish_Topic_Count"), 1);
    EXPECT_EQ(number(3, "Topic_Filter_Count"), 1);
}

} // namespace
} // namespace cfr
