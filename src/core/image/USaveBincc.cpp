// The compile as a whole: the order of the steps, the three bank buffers and the bank files.

#include "core/image/USaveBincc.h"

#include "core/app/project_file_names.h"

#include "core/image/bank_layout.h"
#include "core/image/bank_writer.h"

#include <filesystem>
#include <new>

namespace cfr {

Image_Files Project_Image_Files(const std::string& project_dir) {
    return {Join_Path(project_dir, Project_File_Names[ParGen_File_Index]),
            Join_Path(project_dir, Project_File_Names[OPC_UA_Server_File_Index]),
            Join_Path(project_dir, Project_File_Names[MQTT_Set_Topic_File_Index])};
}

USaveBincc::USaveBincc() {
    for (auto& buffer : buffers) buffer = std::make_unique_for_overwrite<std::uint8_t[]>(Bank_Size);
}

Compile_Result USaveBincc::Compile_Device_Image(const Image_Files& files) {
    compiled = false;
    try {
        Init_Parameter_Block();
        Init_MQTT();
        Init_OPC_UA_Server();
        Read_ParGen(files.ParGen_File);
        Put_Block_U32(Block::Bank2_Base, Bank2_Load_Address);
        Read_MQTT_Topics(files.MQTT_Set_Topic_File);
        Put_Block_U32(Block::Bank3_Base, Bank3_Load_Address);
        Read_OPC_UA_Variables(files.OPC_UA_Server_File, Block_U32(Block::Bank2_Base));

        // The checksum is taken here, after every reader, so it covers all of them.
        lengths[0] = lengths[1] = lengths[2] = 0;
        lengths[0] = Put_Parameter_Block(0, {buffers[0].get(), Bank_Size});
        lengths[2] = Put_MQTT_Section(Block_U32(Block::Bank3_Base), 0, {buffers[2].get(), Bank_Size});
        lengths[1] = Put_OPC_UA_Section(0, {buffers[1].get(), Bank_Size});
        // Every pointer was given before the bytes were laid out: both must end at the same place.
        if (lengths[1] != opc_ua_size || lengths[2] != mqtt_size)
            throw Image_Error("internal error: the bank layout does not match its addresses");
    } catch (const Image_Error& error) {
        return {false, error.what()};
    } catch (const std::bad_alloc&) {
        return {false, "not enough memory to read the project files"};
    }
    compiled = true;
    return {};
}

Multi_Save_Result USaveBincc::Save_Device_Image(const std::string& project_dir) const {
    const std::filesystem::path bin = std::filesystem::path(project_dir) / "bin";
    if (!compiled) return {false, bin, "no device image has been built"};
    std::error_code error;
    std::filesystem::create_directories(bin, error);
    if (!Directory_Exists(bin)) return {false, bin, error ? error.message() : "it is not a folder"};
    std::vector<File_Content> files;
    for (int bank = 1; bank <= 3; ++bank) {
        const std::span<const std::uint8_t> bytes = Bank(bank);
        files.push_back({bin / Bank_File_Names[bank - 1],
                         std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())});
    }
    // The banks are built anew at every update, so they are replaced atomically without waiting for
    // the disk; the updater reads them through the same file system right after.
    return Write_Files_Atomic(files, Durability::Rebuilt_On_Demand);
}

std::span<const std::uint8_t> USaveBincc::Bank(int number) const {
    if (!compiled || number < 1 || number > 3) return {};
    return {buffers[number - 1].get(), lengths[number - 1]};
}

} // namespace cfr
