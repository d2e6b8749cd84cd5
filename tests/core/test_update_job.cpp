/*
 * Checks Compile_XML_Parameter_New_Boot, which fills a pugi document from an Update_Job and also
 * saves it as Ethernet_Update.xml in the job's folder. The helpers Operation and Job rebuild the
 * expected XML as one exact string, so element order and every fixed value are compared, not just
 * selected fields. The job's option picks the operations: 0 gives firmware then three banks, 1
 * firmware alone, 2 the banks alone, and only the last operation of a job gets Ope_GoToApp_After
 * set. A failed save must leave the previous file as it was.
 */
#include "core/app/file_util.h"
#include "core/app/xml_util.h"
#include "core/update/update_job.h"
#include "file_size_limit.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace cfr {
namespace {

// One Operation element as the updater expects it; only these five texts differ.
std::string Operation(const std::string& file, const char* start, const char* bank_type,
                      const char* write_css, bool read_back, bool go_to_app) {
    // Every other element is fixed text; since the comparison is on the serialized string, any
    // change of order or value here must match the updater's output exactly.
    return "<Operation><Ope_Protection_Enabled></Ope_Protection_Enabled><Ope_GoToBoot_Before>0</"
           "Ope_GoToBoot_Before>"
           "<Ope_GoToApp_Before>0</Ope_GoToApp_Before><Ope_IP_Address></Ope_IP_Address><Ope_Port>2008</"
           "Ope_Port>"
           "<Ope_Port_Sec>2007</Ope_Port_Sec><Ope_Erase_Memory>0</Ope_Erase_Memory><Ope_FileName>" +
           file + "</Ope_FileName><Ope_Start_Address>" + start + "</Ope_Start_Address>" +
           "<Ope_Memory_Type>0</Ope_Memory_Type><Ope_Bank_Type>" + bank_type +
           "</Ope_Bank_Type><Ope_Read_Back>" + (read_back ? "1" : "0") + "</Ope_Read_Back><Ope_Write_CSS>" +
           write_css +
           "</Ope_Write_CSS><Ope_Address_CSS>0x07A00</Ope_Address_CSS><Ope_Command_CSS>0x02</Ope_Command_CSS>"
           "<Ope_Write_Internal_Data>0</Ope_Write_Internal_Data><Ope_WID_Address>0x07810</Ope_WID_Address>"
           "<Ope_WID_Command>0x02</Ope_WID_Command><Ope_WID_Data>0x00, 0x00, 0x00, 0x01</Ope_WID_Data>"
           "<Ope_GoToApp_After>" +
           (go_to_app ? "1" : "0") + "</Ope_GoToApp_After></Operation>";
}

// Only the device address and the operations vary; ports, protection address and title are fixed.
std::string Job(const std::string& ip, const std::string& operations) {
    return "<Ethernet_Update><Version>1000</Version><Title>Kelvor - CFR117 Ethernet Update</Title>"
           "<IP_Address_Dev>" +
           ip +
           "</IP_Address_Dev><Application_Port>10000</Application_Port><Boot_Port>2008</Boot_Port>"
           "<Boot_Port_Sec>2007</Boot_Port_Sec><Address_Protection>0x07800</Address_Protection>"
           "<Protections><Protection>0x4E9</Protection></Protections><Operations>" +
           operations + "</Operations></Ethernet_Update>";
}

TEST(Compile_XML_Parameter_New_Boot, Whole_Document_For_Every_Option_And_Read_Back) {
    test::Temp_Dir dir;
    const std::string master = Join_Path(dir.str(), "MASTER");
    // The project folder name holds a space, so file names with spaces must come through
    // unchanged.
    const std::string project = Join_Path(Join_Path(dir.str(), "PROJECTS"), "Plant North");
    const std::string firmware = master + "/SimR117.sim";
    const std::string bin = project + "/bin/";
    for (const bool read_back : {true, false}) {
        // Firmware goes to 0x8000 with bank type 1 and CSS written; `last` decides whether this
        // operation sets go-to-app after, which only the final operation of a job does.
        const auto fw = [&](bool last) { return Operation(firmware, "0x8000", "1", "1", read_back, last); };
        const std::string banks = Operation(bin + "bank1.bin", "0x07000", "2", "0", read_back, false) +
                                  Operation(bin + "bank2.bin", "0xA0000", "2", "0", read_back, false) +
                                  Operation(bin + "bank3.bin", "0xC0000", "2", "0", read_back, true);
        // Indexed by option: 0 puts the firmware first with go-to-app off, so only bank3 ends the
        // job; 1 marks the firmware as last; 2 is the banks alone.
        const std::string expected[] = {fw(false) + banks, fw(true), banks};
        for (int option = 0; option < 3; ++option) {
            SCOPED_TRACE("option " + std::to_string(option) + (read_back ? ", read back" : ", no read back"));
            pugi::xml_document document;
            // A leftover child must be gone afterwards, so the function has to clear the document,
            // not append to it.
            document.append_child("Stale");
            const Update_Job job{"10.0.0.7", option, read_back, dir.str(), master, project};
            ASSERT_TRUE(Compile_XML_Parameter_New_Boot(job, document).ok);
            const std::string want = Job("10.0.0.7", expected[option]);
            EXPECT_EQ(Xml_To_String(document), want);
            // The saved file must equal the in-memory document byte for byte.
            EXPECT_EQ(test::Read_Text(dir / "Ethernet_Update.xml"), want);
        }
    }
}

// The address is copied as typed, leading zeros included, and not rewritten as 192.168.2.205.
TEST(Compile_XML_Parameter_New_Boot, Keeps_The_Address_As_Typed) {
    test::Temp_Dir dir;
    pugi::xml_document document;
    const Update_Job job{"192.168.002.205", 1, true, dir.str(), "M", "P"};
    ASSERT_TRUE(Compile_XML_Parameter_New_Boot(job, document).ok);
    EXPECT_STREQ(document.child("Ethernet_Update").child_value("IP_Address_Dev"), "192.168.002.205");
}

TEST(Compile_XML_Parameter_New_Boot, A_Failed_Save_Keeps_The_Old_Job) {
    test::Temp_Dir dir;
    test::Write_Text(dir / "Ethernet_Update.xml", "old job");
    pugi::xml_document document;
    const Save_Result saved = [&] {
        // The size limit exists only inside the lambda, so the final read of the file runs without
        // it.
        const test::File_Size_Limit full(4); // the temporary file cannot be written
        return Compile_XML_Parameter_New_Boot({"10.0.0.7", 0, true, dir.str(), "M", "P"}, document);
    }();
    EXPECT_FALSE(saved.ok);
    EXPECT_FALSE(saved.error.empty());
    // The old content is still there, so the failed save neither truncated nor replaced the
    // existing file.
    EXPECT_EQ(test::Read_Text(dir / "Ethernet_Update.xml"), "old job");
}

} // namespace
} // namespace cfr
