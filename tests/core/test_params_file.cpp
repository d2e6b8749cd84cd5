/*
 * Tests reading and saving the general-parameter XML file. Text is written with test::Write_Text
 * into a per-test temporary directory and read back with Read_ParGen_File or Read_ParGen_Text.
 * Read values are compared per element, and saves are compared byte for byte with Document_Of. The
 * cases pin down the per-kind read rules and the handling of missing, malformed and foreign-rooted
 * files. They also cover override elements that are folded in on read and dropped on save, round
 * trips of awkward values, and a failed save that leaves the old file in place.
 */
#include "core/params/par_gen_file.h"
#include "file_size_limit.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace cfr {
namespace {

using Element_Value = std::pair<std::string, std::string>;

// Every element of the file in order with the value a fresh configuration saves (the window
// defaults, with the NTP poll time set to 0 so that the parameters can be confirmed).
const std::vector<Element_Value> Fresh_File = {
    {"Eth_Conn_Device_Name", ""},
    {"Eth_Conn_DHCP_Cable", "0"},
    {"Eth_Conn_DHCP_WiFi", "0"},
    {"Eth_Conn_Enable_DNS", "0"},
    {"Eth_Conn_Primary_DNS1", "8"},
    {"Eth_Conn_Primary_DNS2", "8"},
    {"Eth_Conn_Primary_DNS3", "8"},
    {"Eth_Conn_Primary_DNS4", "8"},
    {"Eth_Conn_Secondary_DNS1", "8"},
    {"Eth_Conn_Secondary_DNS2", "8"},
    {"Eth_Conn_Secondary_DNS3", "8"},
    {"Eth_Conn_Secondary_DNS4", "8"},
    {"OPC_UA_Server_IP1", "192"},
    {"OPC_UA_Server_IP2", "168"},
    {"OPC_UA_Server_IP3", "0"},
    {"OPC_UA_Server_IP4", "10"},
    {"OPC_UA_Server_SM1", "255"},
    {"OPC_UA_Server_SM2", "255"},
    {"OPC_UA_Server_SM3", "255"},
    {"OPC_UA_Server_SM4", "0"},
    {"OPC_UA_Server_GAT1", "192"},
    {"OPC_UA_Server_GAT2", "168"},
    {"OPC_UA_Server_GAT3", "0"},
    {"OPC_UA_Server_GAT4", "1"},
    {"OPC_UA_Server_EN_GAT", "0"},
    {"OPC_UA_Server_Port", "4840"},
    {"MQTT_Server_URL", ""},
    {"MQTT_Server_Port", "1883"},
    {"MQTT_Client_ID", ""},
    {"MQTT_Keep_Alive", ""},
    {"MQTT_Clean_Session", "0"},
    {"MQTT_WillFlag", "0"},
    {"MQTT_Will_Topic_Name", ""},
    {"MQTT_Will_Message", ""},
    {"MQTT_Will_Retained", "0"},
    {"MQTT_Will_QoS", "0"},
    {"MQTT_PublishTopicConnection", "0"},
    {"MQTT_Connection_Topic_Name", ""},
    {"MQTT_Connection_Message", ""},
    {"MQTT_Connection_Retained", "0"},
    {"MQTT_Username", ""},
    {"MQTT_Password", ""},
    {"MQTT_ASync_Send_Time", ""},
    {"Ethernet_IP1", "192"},
    {"Ethernet_IP2", "168"},
    {"Ethernet_IP3", "0"},
    {"Ethernet_IP4", "5"},
    {"Ethernet_SM1", "255"},
    {"Ethernet_SM2", "255"},
    {"Ethernet_SM3", "255"},
    {"Ethernet_SM4", "0"},
    {"Ethernet_GAT1", "192"},
    {"Ethernet_GAT2", "168"},
    {"Ethernet_GAT3", "0"},
    {"Ethernet_GAT4", "1"},
    {"Ethernet_EN_GAT", "0"},
    {"WiFi_Type", "0"},
    {"WiFi_IP_Auto", "0"},
    {"WiFi_IP1", "192"},
    {"WiFi_IP2", "168"},
    {"WiFi_IP3", "0"},
    {"WiFi_IP4", "11"},
    {"WiFi_SM1", "255"},
    {"WiFi_SM2", "255"},
    {"WiFi_SM3", "255"},
    {"WiFi_SM4", "0"},
    {"WiFi_EN_Gateway", "0"},
    {"WiFi_GAT1", "192"},
    {"WiFi_GAT2", "168"},
    {"WiFi_GAT3", "0"},
    {"WiFi_GAT4", "1"},
    {"WiFi_EN_DNS", "0"},
    {"WiFi_DNS1", "8"},
    {"WiFi_DNS2", "8"},
    {"WiFi_DNS3", "8"},
    {"WiFi_DNS4", "8"},
    {"WiFi_Port", "502"},
    {"WiFi_EN_WPS", "0"},
    {"WiFi_SSID", ""},
    {"WiFi_PWD", ""},
    {"WiFi_Secure_Type", "0"},
    {"WiFi_EN_DHCP", "0"},
    {"WiFi_DHCP_First_IP1", "192"},
    {"WiFi_DHCP_First_IP2", "168"},
    {"WiFi_DHCP_First_IP3", "0"},
    {"WiFi_DHCP_First_IP4", "200"},
    {"WiFi_DHCP_SM1", "255"},
    {"WiFi_DHCP_SM2", "255"},
    {"WiFi_DHCP_SM3", "255"},
    {"WiFi_DHCP_SM4", "0"},
    {"WiFi_Lease_Time", "86400"},
    {"WiFi_Name", ""},
    {"WiFi_Max_Client", "0"},
    {"WiFi_Channel", "1"},
    {"TLS_Enable", "0"},
    {"TLS_En_Server_Auth", "0"},
    {"TLS_Server_Auth_Certificate", ""},
    {"TLS_En_Client_Auth", "0"},
    {"TLS_Client_Auth_Certificate", ""},
    {"TLS_Client_Auth_Key", ""},
    {"TLS_Client_Auth_Key_Password", ""},
    {"NTP_Server_URL", ""},
    {"NTP_Poll_Time", "0"},
};

// Builds the exact text a save is expected to produce: the root, then each element with its value
// in order and no whitespace between tags, then a trailing comment after the root. Values go in
// without escaping, so only values free of markup characters may pass through it, as Fresh_File's
// do.
std::string Document_Of(const std::vector<Element_Value>& elements) {
    std::string text = "<Par_Gen>";
    for (const auto& [name, value] : elements) text += "<" + name + ">" + value + "</" + name + ">";
    return text + "</Par_Gen><!--SW_VERSION = 1.001-->";
}

// Each test gets its own temporary directory. File() names the parameter file inside it, which
// does not exist until a test writes or saves it.
class Params_File_Test : public ::testing::Test {
protected:
    std::filesystem::path File() const { return dir / "ParGen.xml"; }
    // Reads a file whose root holds `children`.
    Par_Values Read_Children(const std::string& children) {
        // Wraps the children in a bare root, because a declaration or comment before the root
        // makes the reader fall back to the defaults, as a later test shows.
        test::Write_Text(File(), "<Par_Gen>" + children + "</Par_Gen>");
        const Par_Read_Result result = Read_ParGen_File(File());
        // A non-fatal expectation, so the values are still returned and compared even when the
        // status is wrong.
        EXPECT_EQ(result.status, Xml_Load_Status::Ok);
        return result.values;
    }
    test::Temp_Dir dir;
};

TEST_F(Params_File_Test, A_Missing_File_Gives_The_Window_Defaults) {
    const Par_Read_Result result = Read_ParGen_File(File());
    EXPECT_EQ(result.status, Xml_Load_Status::Missing);
    Par_Values expected;
    // Takes the values in Fresh_File order, which assumes Fresh_File lists the elements in
    // Par_Values order.
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = Fresh_File[i].second;
    expected[Par("NTP_Poll_Time")] = ""; // the one default that cannot be saved as it is
    EXPECT_EQ(result.values, expected);
}

TEST_F(Params_File_Test, A_Fresh_Configuration_Writes_All_103_Elements_In_Order) {
    // Fresh_File must list all 103 elements. The assert stops the byte comparison early if the
    // table changes size, since a size mismatch would only show as a long text diff.
    ASSERT_EQ(Fresh_File.size(), 103u);
    Par_Values values = Par_Defaults();
    // The empty default poll time cannot be saved as it is, so it is set to "0", matching the last
    // entry of Fresh_File.
    values[Par("NTP_Poll_Time")] = "0";
    // The save writes the file exactly as Document_Of builds it, element by element, in table
    // order.
    ASSERT_TRUE(Save_ParGen_File(File(), values).ok);
    EXPECT_EQ(test::Read_Text(File()), Document_Of(Fresh_File));
}

// One read scenario: `children` is placed inside a bare root, and `expected` is the string the
// element must hold after reading.
struct Read_Case {
    const char* what;
    std::string children; // content of the root element
    const char* element;
    std::string expected;
};

// Text is kept exactly, blanks included. Numbers and octets keep what was typed, even out of
// range, and empty or self-closed elements stay empty. A missing element, one holding markup, or
// text split by CDATA or a comment gets the default, while a single CDATA section counts as the
// text. Flags differ by group: MQTT, cable and Ethernet flags read "01", "true" or " 1" as off.
// OPC UA, TLS and Wi-Fi flags read "01" and "+1" as on, but "2" and letters as off.
TEST_F(Params_File_Test, Each_Element_Is_Read_By_The_Rule_Of_Its_Kind_And_Group) {
    // Forty characters, longer than the 31 the case name mentions, to show that reading does not
    // shorten the device name.
    const std::string long_name(40, 'n');
    // Item positions drop leading zeros, and letters give 0, except for the channel, where letters
    // give 1 while 0 stays 0. A missing client count reads as 0. A type outside the list is kept.
    // Eth_Conn_DHCP_WiFi reads as 0 even when the file says 1. Order and unknown elements are
    // ignored, and the first of two equal elements wins.
    const std::vector<Read_Case> cases = {
        {"text as it stands", "<MQTT_Server_URL> broker.local </MQTT_Server_URL>", "MQTT_Server_URL",
         " broker.local "},
        {"empty number stays empty", "<OPC_UA_Server_Port></OPC_UA_Server_Port>", "OPC_UA_Server_Port", ""},
        {"self-closed number stays empty", "<OPC_UA_Server_Port/>", "OPC_UA_Server_Port", ""},
        {"missing number gets its default", "", "OPC_UA_Server_Port", "4840"},
        {"element with markup gets its default", "<OPC_UA_Server_Port><b>1</b></OPC_UA_Server_Port>",
         "OPC_UA_Server_Port", "4840"},
        {"text split by CDATA gets its default", "<OPC_UA_Server_Port>1<![CDATA[2]]></OPC_UA_Server_Port>",
         "OPC_UA_Server_Port", "4840"},
        {"text split by a comment gets its default", "<OPC_UA_Server_Port>1<!--x-->2</OPC_UA_Server_Port>",
         "OPC_UA_Server_Port", "4840"},
        {"one CDATA section is the text", "<OPC_UA_Server_Port><![CDATA[12]]></OPC_UA_Server_Port>",
         "OPC_UA_Server_Port", "12"},
        {"octet as typed", "<Ethernet_IP1>999</Ethernet_IP1>", "Ethernet_IP1", "999"},
        {"device name over 31 characters kept",
         "<Eth_Conn_Device_Name>" + long_name + "</Eth_Conn_Device_Name>", "Eth_Conn_Device_Name", long_name},
        {"MQTT flag 1", "<MQTT_Clean_Session>1</MQTT_Clean_Session>", "MQTT_Clean_Session", "1"},
        {"MQTT flag 01 is off", "<MQTT_Clean_Session>01</MQTT_Clean_Session>", "MQTT_Clean_Session", "0"},
        {"cable flag true is off", "<Eth_Conn_DHCP_Cable>true</Eth_Conn_DHCP_Cable>", "Eth_Conn_DHCP_Cable",
         "0"},
        {"Ethernet flag blank 1 is off", "<Ethernet_EN_GAT> 1</Ethernet_EN_GAT>", "Ethernet_EN_GAT", "0"},
        {"OPC UA flag 1", "<OPC_UA_Server_EN_GAT>1</OPC_UA_Server_EN_GAT>", "OPC_UA_Server_EN_GAT", "1"},
        {"TLS flag 01 is on", "<TLS_Enable>01</TLS_Enable>", "TLS_Enable", "1"},
        {"Wi-Fi flag +1 is on", "<WiFi_EN_DHCP>+1</WiFi_EN_DHCP>", "WiFi_EN_DHCP", "1"},
        {"Wi-Fi flag 2 is off", "<WiFi_EN_DHCP>2</WiFi_EN_DHCP>", "WiFi_EN_DHCP", "0"},
        {"Wi-Fi flag letters are off", "<WiFi_EN_DHCP>yes</WiFi_EN_DHCP>", "WiFi_EN_DHCP", "0"},
        {"item position", "<WiFi_Secure_Type>2</WiFi_Secure_Type>", "WiFi_Secure_Type", "2"},
        {"item 02 is position 2", "<WiFi_Secure_Type>02</WiFi_Secure_Type>", "WiFi_Secure_Type", "2"},
        {"item letters give 0", "<MQTT_Will_QoS>high</MQTT_Will_QoS>", "MQTT_Will_QoS", "0"},
        {"channel letters give channel 1", "<WiFi_Channel>abc</WiFi_Channel>", "WiFi_Channel", "1"},
        {"channel 0 is automatic", "<WiFi_Channel>0</WiFi_Channel>", "WiFi_Channel", "0"},
        {"missing client count gives one client", "", "WiFi_Max_Client", "0"},
        {"position outside the list kept", "<WiFi_Type>7</WiFi_Type>", "WiFi_Type", "7"},
        {"DHCP for Wi-Fi never read", "<Eth_Conn_DHCP_WiFi>1</Eth_Conn_DHCP_WiFi>", "Eth_Conn_DHCP_WiFi",
         "0"},
        {"order and unknown elements do not matter",
         "<Unknown>1</Unknown><NTP_Poll_Time>60</NTP_Poll_Time><Eth_Conn_Device_Name>gw</"
         "Eth_Conn_Device_Name>",
         "NTP_Poll_Time", "60"},
        {"first of two equal elements", "<NTP_Poll_Time>1</NTP_Poll_Time><NTP_Poll_Time>2</NTP_Poll_Time>",
         "NTP_Poll_Time", "1"},
        {"line breaks become LF", "<TLS_Client_Auth_Key>k1\r\nk2\rk3\nk4</TLS_Client_Auth_Key>",
         "TLS_Client_Auth_Key", "k1\nk2\nk3\nk4"},
        {"override DNS byte",
         "<Eth_Conn_Primary_DNS1>9</Eth_Conn_Primary_DNS1><OPC_UA_Server_DNS1>1</OPC_UA_Server_DNS1>",
         "Eth_Conn_Primary_DNS1", "1"},
        {"override DNS byte before the element",
         "<OPC_UA_Server_DNS4>4</OPC_UA_Server_DNS4><Eth_Conn_Primary_DNS4>9</Eth_Conn_Primary_DNS4>",
         "Eth_Conn_Primary_DNS4", "4"},
        {"no override, no default", "<Eth_Conn_Primary_DNS2>9</Eth_Conn_Primary_DNS2>",
         "Eth_Conn_Primary_DNS2", "9"},
        {"override turns DNS on",
         "<Eth_Conn_Enable_DNS>0</Eth_Conn_Enable_DNS><OPC_UA_Server_EN_DNS>1</OPC_UA_Server_EN_DNS>",
         "Eth_Conn_Enable_DNS", "1"},
        {"override turns DNS off",
         "<Eth_Conn_Enable_DNS>1</Eth_Conn_Enable_DNS><OPC_UA_Server_EN_DNS>01</OPC_UA_Server_EN_DNS>",
         "Eth_Conn_Enable_DNS", "0"},
    };
    // The last cases show OPC_UA_Server_DNSn and OPC_UA_Server_EN_DNS replacing the matching
    // Eth_Conn value wherever they stand in the file. For example, DNS1 written as 9 followed by
    // an override of 1 reads as 1. Without an override, the Eth_Conn value stands, and its own
    // default is not used.
    for (const Read_Case& c : cases) {
        const Par_Values values = Read_Children(c.children);
        EXPECT_EQ(values[static_cast<std::size_t>(Find_Par(c.element))], c.expected) << c.what;
    }
}

TEST_F(Params_File_Test, The_Root_Is_The_First_Node_Whatever_Its_Name) {
    const std::string children = "<NTP_Poll_Time>60</NTP_Poll_Time>";
    // A prefix before the root. With no prefix or the three-byte prefix, the root comes first and
    // is read under any name. A comment or an XML declaration makes the root not first, and then
    // every value is the default.
    for (const auto& [prefix, expected] :
         std::vector<std::pair<std::string, std::string>>{{"", "60"},
                                                          {"\xEF\xBB\xBF", "60"},
                                                          {"<!-- saved by hand -->", ""},
                                                          {"<?xml version=\"1.0\"?>", ""}}) {
        test::Write_Text(File(), prefix + "<Other_Root>" + children + "</Other_Root>");
        const Par_Read_Result result = Read_ParGen_File(File());
        EXPECT_EQ(result.status, Xml_Load_Status::Ok);
        EXPECT_EQ(result.values[Par("NTP_Poll_Time")], expected) << prefix;
        // root_not_first flags exactly the prefixes whose values were replaced by defaults.
        EXPECT_EQ(result.root_not_first, expected.empty()) << prefix;
        // Values that are not the file's own: OK must ask before it replaces the file.
        EXPECT_EQ(Par_File_Read_Whole(result), !expected.empty()) << prefix;
        if (expected.empty()) {
            EXPECT_EQ(result.values, Par_Defaults()) << prefix;
        }
    }
}

TEST_F(Params_File_Test, A_File_That_Is_Not_Xml_Gives_The_Defaults_And_Says_Why) {
    // Empty text, an element left unclosed inside the root, and plain text are each not well
    // formed. All three give the defaults plus a non-empty error.
    for (const std::string broken : {"", "<Par_Gen><NTP_Poll_Time>60</Par_Gen>", "not xml"}) {
        test::Write_Text(File(), broken);
        const Par_Read_Result result = Read_ParGen_File(File());
        EXPECT_EQ(result.status, Xml_Load_Status::Not_Well_Formed) << broken;
        EXPECT_FALSE(result.error.empty());
        EXPECT_EQ(result.values, Par_Defaults());
        // A file that could not be read is not read whole, so replacing it with OK needs the
        // user's consent, just like the foreign-rooted file above.
        EXPECT_FALSE(Par_File_Read_Whole(result)) << broken;
    }
    std::filesystem::remove(File());
    EXPECT_TRUE(Par_File_Read_Whole(Read_ParGen_File(File()))); // no file: nothing to replace
}

// Read_ParGen_Text on the same bytes must match reading the file in status, error and values. This
// holds for a good document and for an unclosed root alike, so both paths share one reader.
TEST_F(Params_File_Test, The_Bytes_Of_A_File_Read_Like_The_File) {
    for (const std::string bytes : {"<Par_Gen><WiFi_Channel>6</WiFi_Channel></Par_Gen>", "<Par_Gen>"}) {
        test::Write_Text(File(), bytes);
        const Par_Read_Result from_file = Read_ParGen_File(File());
        const Par_Read_Result from_bytes = Read_ParGen_Text(bytes);
        EXPECT_EQ(from_bytes.status, from_file.status) << bytes;
        EXPECT_EQ(from_bytes.error, from_file.error) << bytes;
        EXPECT_EQ(from_bytes.values, from_file.values) << bytes;
    }
}

// The four primary DNS bytes are read as 9 but overridden to 1, so the save writes 1 under the
// Eth_Conn names and no OPC_UA_Server_DNS element at all. Eth_Conn_DHCP_WiFi goes back as 0
// although the file held 1, while a Wi-Fi type of 7 is saved as read.
TEST_F(Params_File_Test, Saving_Drops_The_Overrides_And_Writes_What_Was_Shown) {
    const Par_Values read = Read_Children(
        "<Eth_Conn_Primary_DNS1>9</Eth_Conn_Primary_DNS1><Eth_Conn_Primary_DNS2>9</Eth_Conn_Primary_DNS2>"
        "<Eth_Conn_Primary_DNS3>9</Eth_Conn_Primary_DNS3><Eth_Conn_Primary_DNS4>9</Eth_Conn_Primary_DNS4>"
        "<OPC_UA_Server_DNS1>1</OPC_UA_Server_DNS1><OPC_UA_Server_DNS2>1</OPC_UA_Server_DNS2>"
        "<OPC_UA_Server_DNS3>1</OPC_UA_Server_DNS3><OPC_UA_Server_DNS4>1</OPC_UA_Server_DNS4>"
        "<Eth_Conn_DHCP_WiFi>1</Eth_Conn_DHCP_WiFi><WiFi_Type>7</WiFi_Type>");
    ASSERT_TRUE(Save_ParGen_File(File(), read).ok);
    const std::string saved = test::Read_Text(File());
    EXPECT_NE(saved.find("<Eth_Conn_Primary_DNS1>1</Eth_Conn_Primary_DNS1><Eth_Conn_Primary_DNS2>1<"),
              std::string::npos);
    EXPECT_NE(saved.find("<Eth_Conn_Primary_DNS4>1</Eth_Conn_Primary_DNS4>"), std::string::npos);
    EXPECT_EQ(saved.find("OPC_UA_Server_DNS"), std::string::npos);
    EXPECT_NE(saved.find("<Eth_Conn_DHCP_WiFi>0</Eth_Conn_DHCP_WiFi>"), std::string::npos);
    EXPECT_NE(saved.find("<WiFi_Type>7</WiFi_Type>"), std::string::npos);
}

TEST_F(Params_File_Test, Every_Value_Survives_A_Save_And_A_Reload) {
    // Certificates pasted with either kind of line break come back as the same lines.
    for (const std::string line_break : {"\r\n", "\n"}) {
        Par_Values values = Par_Defaults();
        // The certificate mixes angle brackets, an ampersand and quotes, so the reload only
        // matches if the save escapes them and the read restores them.
        const std::string certificate = "-----BEGIN CERTIFICATE-----" + line_break + "MIIB <&> \"x\"" +
                                        line_break + "-----END CERTIFICATE-----";
        values[Par("TLS_Server_Auth_Certificate")] = certificate;
        values[Par("TLS_Client_Auth_Key")] = line_break + "key" + line_break;
        // Forty characters followed by a blank and two high bytes, so the save may change neither
        // the length nor the bytes of the device name.
        values[Par("Eth_Conn_Device_Name")] = std::string(40, 'x') + " \xC3\xA9";
        values[Par("MQTT_Password")] = " p&ss ";
        values[Par("MQTT_ASync_Send_Time")] = "15";
        values[Par("WiFi_EN_WPS")] = "1";
        values[Par("WiFi_Channel")] = "11";
        // Letters in a port survive, since numbers are kept as typed and fields without checks are
        // never corrected on save.
        values[Par("MQTT_Server_Port")] = "letters";
        ASSERT_TRUE(Save_ParGen_File(File(), values).ok);
        const Par_Read_Result read = Read_ParGen_File(File());
        Par_Values expected = values;
        // Only these two multi-line fields lose their carriage returns on reload, in line with the
        // read rule that turns CR LF and lone CR into LF. Every other value must come back
        // unchanged.
        for (int block : {Par("TLS_Server_Auth_Certificate"), Par("TLS_Client_Auth_Key")}) {
            std::string& text = expected[static_cast<std::size_t>(block)];
            for (std::size_t at; (at = text.find('\r')) != std::string::npos;) text.erase(at, 1);
        }
        EXPECT_EQ(read.values, expected);
        // A second save of what was read must give the same values again, so reading and saving
        // reach a fixed point after one round.
        ASSERT_TRUE(Save_ParGen_File(File(), read.values).ok);
        EXPECT_EQ(Read_ParGen_File(File()).values, expected) << "second round";
    }
}

TEST_F(Params_File_Test, A_Failed_Save_Keeps_The_Old_File) {
    test::Write_Text(File(), "<Par_Gen/>");
    // The size limit lives only inside the lambda, so it is lifted again before the old file is
    // read back for the comparison.
    const Save_Result result = [&] {
        const test::File_Size_Limit full(4); // the temporary file cannot be written
        return Save_ParGen_File(File(), Par_Defaults());
    }();
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    // The old content is still there byte for byte, because the write that failed was to the
    // temporary file and the old file was never replaced.
    EXPECT_EQ(test::Read_Text(File()), "<Par_Gen/>");
}

} // namespace
} // namespace cfr
