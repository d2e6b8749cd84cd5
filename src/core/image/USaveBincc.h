#pragma once
// The device image compiler: turns the three project files into the three bank images that the
// updater loads into the gateway (bank1.bin: parameter block, bank2.bin: OPC UA server section,
// bank3.bin: MQTT section). One instance lives for the whole program; its bank buffers are
// allocated once and reused by every compile.

#include "core/app/file_util.h"
#include "core/image/image_records.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace cfr {

// The project files a compile reads; a file that does not exist leaves its defaults in place.
struct Image_Files {
    std::string ParGen_File;
    std::string OPC_UA_Server_File;
    std::string MQTT_Set_Topic_File;
};
Image_Files Project_Image_Files(const std::string& project_dir);

struct Compile_Result {
    bool ok = true;
    std::string error; // a compile-ending error: file, list, row and attribute where known
};

// Names of the bank files in the project's bin folder.
inline constexpr const char* Bank_File_Names[3] = {"bank1.bin", "bank2.bin", "bank3.bin"};

class USaveBincc {
public:
    USaveBincc();

    // Builds the three banks. On an error the banks of the previous compile are gone too:
    // Save_Device_Image then refuses to write.
    Compile_Result Compile_Device_Image(const Image_Files& files);

    // Writes bank1.bin, bank2.bin and bank3.bin into PROJECT/bin together (recreating a missing
    // bin folder): all three are replaced or none is.
    Multi_Save_Result Save_Device_Image(const std::string& project_dir) const;

    // Bank 1, 2 or 3 as produced by the last successful compile.
    std::span<const std::uint8_t> Bank(int number) const;

    // The compile steps, in the order Compile_Device_Image runs them. They throw Image_Error for
    // a compile-ending error.
    void Init_Parameter_Block();
    void Init_MQTT();
    void Init_OPC_UA_Server();
    void Read_ParGen(const std::string& path);
    void Put_Version_Text();
    void Read_MQTT_Topics(const std::string& path);
    void Read_OPC_UA_Variables(const std::string& path, std::uint32_t base);
    std::size_t Put_Parameter_Block(std::size_t position, std::span<std::uint8_t> buffer);
    std::size_t Put_MQTT_Section(std::uint32_t base, std::size_t position,
                                 std::span<std::uint8_t> buffer) const;
    std::size_t Put_OPC_UA_Section(std::size_t position, std::span<std::uint8_t> buffer) const;

    const Parameter_Block& Block() const { return block; }
    const TOPC_UA_Server& OPC_UA_Server() const { return opc_ua; }
    const TMQTT& MQTT() const { return mqtt; }

private:
    void Assign_MQTT_Offsets();
    void Put_Block_U32(std::uint32_t offset, std::uint32_t value);
    std::uint32_t Block_U32(std::uint32_t offset) const;

    Parameter_Block block{};
    TOPC_UA_Server opc_ua;
    TMQTT mqtt;
    std::unique_ptr<std::uint8_t[]> buffers[3]; // Bank_Size bytes each, never cleared
    std::size_t lengths[3] = {0, 0, 0};
    std::size_t opc_ua_size = 0; // the bank 2 and bank 3 lengths the address assignment expects
    std::size_t mqtt_size = 0;
    bool compiled = false;
};

// Data type code of an OPC UA variable (exact, case-sensitive names; anything else is 0).
std::uint32_t OPC_UA_Type_Code(std::string_view type_name);

// Data format code of an MQTT rule: STRING 0, INT 1, FLOAT 2, BASE64 3, anything else 0.
std::uint32_t MQTT_Data_Format_Code(std::string_view text);

// The text without any LF or CR.
std::string Strip_Line_Breaks(std::string_view text);

// Bank-level writers with the position in and out.
std::size_t Put_Pool_String(std::string_view text, std::size_t position, std::span<std::uint8_t> buffer);
std::size_t Put_MQTT_String(const TMQTTString& text, std::uint32_t base, std::size_t position,
                            std::span<std::uint8_t> buffer);

} // namespace cfr
