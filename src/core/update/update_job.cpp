/*
 * Writes the XML job file that the updater reads: fixed header fields for the gateway's address
 * and ports, followed by one Operation element per memory image to load. The job's option chooses
 * the operations, either the firmware, the three configuration banks, or both. Only the last
 * operation gets Ope_GoToApp_After set to 1.
 */
#include "core/update/update_job.h"

#include "core/app/xml_util.h"

#include <array>
#include <utility>

namespace cfr {
namespace {

// What differs between the operations: the firmware and the three banks of the device image.
struct Operation_Kind {
    bool firmware;
    const char* file_name;
    const char* start_address;
    const char* bank_type;
    const char* write_css;
};

constexpr Operation_Kind Firmware{true, Firmware_File_Name, "0x8000", "1", "1"};
// Bank files come from the active project's bin folder, and the firmware comes from master_dir.
constexpr std::array<Operation_Kind, 3> Banks{{
    {false, "bank1.bin", "0x07000", "2", "0"},
    {false, "bank2.bin", "0xA0000", "2", "0"},
    {false, "bank3.bin", "0xC0000", "2", "0"},
}};

void Add_Text(pugi::xml_node parent, const char* name, const std::string& text) {
    parent.append_child(name).text().set(text.c_str());
}

void Add_Operation(pugi::xml_node operations, const Operation_Kind& kind, const Update_Job& job,
                   bool go_to_app_after) {
    const std::string file = kind.firmware
                                 ? Join_Path(job.master_dir, kind.file_name)
                                 : Join_Path(Join_Path(job.active_project_dir, "bin"), kind.file_name);
    // An array rather than a map, because the children must appear in exactly this order.
    const std::pair<const char*, std::string> children[] = {
        {"Ope_Protection_Enabled", ""},
        {"Ope_GoToBoot_Before", "0"},
        {"Ope_GoToApp_Before", "0"},
        {"Ope_IP_Address", ""},
        {"Ope_Port", "2008"},
        {"Ope_Port_Sec", "2007"},
        {"Ope_Erase_Memory", "0"},
        {"Ope_FileName", file},
        {"Ope_Start_Address", kind.start_address},
        {"Ope_Memory_Type", "0"},
        {"Ope_Bank_Type", kind.bank_type},
        {"Ope_Read_Back", job.read_back ? "1" : "0"},
        {"Ope_Write_CSS", kind.write_css},
        {"Ope_Address_CSS", "0x07A00"},
        {"Ope_Command_CSS", "0x02"},
        {"Ope_Write_Internal_Data", "0"},
        {"Ope_WID_Address", "0x07810"},
        {"Ope_WID_Command", "0x02"},
        {"Ope_WID_Data", "0x00, 0x00, 0x00, 0x01"},
        {"Ope_GoToApp_After", go_to_app_after ? "1" : "0"},
    };
    pugi::xml_node operation = operations.append_child("Operation");
    for (const auto& [name, text] : children) Add_Text(operation, name, text);
}

} // namespace

Save_Result Compile_XML_Parameter_New_Boot(const Update_Job& job, pugi::xml_document& document) {
    // Dropping the earlier content means that repeated calls never pile up operations.
    document.reset();
    pugi::xml_node root = document.append_child("Ethernet_Update");
    const std::pair<const char*, std::string> fixed[] = {
        {"Version", "1000"},
        {"Title", "Kelvor - CFR117 Ethernet Update"},
        {"IP_Address_Dev", job.ip_address},
        {"Application_Port", "10000"},
        {"Boot_Port", "2008"},
        {"Boot_Port_Sec", "2007"},
        {"Address_Protection", "0x07800"},
    };
    for (const auto& [name, text] : fixed) Add_Text(root, name, text);
    Add_Text(root.append_child("Protections"), "Protection", "0x4E9");
    pugi::xml_node operations = root.append_child("Operations");

    // Firmware_And_Configuration adds the firmware with 0 and the banks with 1 only on the third
    // bank. Firmware_Only gives the firmware 1. Configuration_Only gives the third bank 1. Any
    // other index adds no operation, and the file is still saved.
    const int option = job.option_index;
    // The last operation of a job sends the gateway back to its application.
    if (option == Firmware_And_Configuration || option == Firmware_Only)
        Add_Operation(operations, Firmware, job, option == Firmware_Only);
    if (option == Firmware_And_Configuration || option == Configuration_Only)
        for (const Operation_Kind& bank : Banks) Add_Operation(operations, bank, job, &bank == &Banks.back());
    return Save_Xml_File(document, Join_Path(job.program_dir, Update_Job_File_Name));
}

} // namespace cfr
