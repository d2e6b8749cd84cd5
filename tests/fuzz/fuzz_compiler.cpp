// The whole device image compile on a project folder made from the input: ParGen.xml,
// OPC_UA_Server.xml and MQTT_Set_Topic.xml split at a marker (an empty or absent part is a file
// that does not exist). A compile either succeeds with three banks the inspector finds
// consistent, bank 1 being the 2048-byte block whose checksum is its byte sum, or ends with an
// error, keeps no banks and lets nothing be written.

#include "core/app/file_util.h"
#include "core/image/USaveBincc.h"
#include "core/image/bank_inspector.h"
#include "core/image/bank_layout.h"
#include "support.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

const std::filesystem::path& Project() {
    return cfr::fuzz::Project_Dir("fuzz-compiler");
}

void Write_Project(std::string_view input) {
    cfr::fuzz::Write_Project_Files(Project(), input,
                                   {"ParGen.xml", "OPC_UA_Server.xml", "MQTT_Set_Topic.xml"});
}

std::string Bank_Text(const cfr::USaveBincc& compiler, int bank) {
    const auto bytes = compiler.Bank(bank);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One compiler for the whole run, like the program's: nothing may carry over between compiles.
    static cfr::USaveBincc compiler;
    Write_Project(cfr::fuzz::As_Text(data, size));
    const std::filesystem::path bin = Project() / "bin";
    std::filesystem::remove_all(bin);

    const cfr::Image_Files files = cfr::Project_Image_Files(Project().string());
    const cfr::Compile_Result result = compiler.Compile_Device_Image(files);
    FUZZ_ASSERT(result.ok == result.error.empty());

    if (!result.ok) {
        for (int bank = 1; bank <= 3; ++bank) FUZZ_ASSERT(compiler.Bank(bank).empty());
        FUZZ_ASSERT(!compiler.Save_Device_Image(Project().string()).ok);
        FUZZ_ASSERT(!std::filesystem::exists(bin));
        return 0;
    }

    std::array<std::optional<std::string>, 3> banks;
    for (int bank = 1; bank <= 3; ++bank) banks[bank - 1] = Bank_Text(compiler, bank);
    const std::string& block = *banks[0];
    FUZZ_ASSERT(block.size() == cfr::Parameter_Block_Size);
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < cfr::Block::Checksum; ++i) sum += static_cast<unsigned char>(block[i]);
    std::uint32_t stored = 0;
    for (std::uint32_t i = 0; i < 4; ++i)
        stored |= std::uint32_t{static_cast<unsigned char>(block[cfr::Block::Checksum + i])} << (8 * i);
    FUZZ_ASSERT(stored == sum);
    FUZZ_ASSERT(banks[1]->size() <= cfr::Bank_Size && banks[2]->size() <= cfr::Bank_Size);

    const cfr::Inspection inspection = cfr::Inspect_Banks(banks);
    for (const std::string& problem : inspection.problems) std::fprintf(stderr, "%s\n", problem.c_str());
    FUZZ_ASSERT(inspection.Consistent());

    // A fresh compiler builds the same bytes.
    cfr::USaveBincc fresh;
    FUZZ_ASSERT(fresh.Compile_Device_Image(files).ok);
    for (int bank = 1; bank <= 3; ++bank) FUZZ_ASSERT(Bank_Text(fresh, bank) == banks[bank - 1]);

    // What is saved is what was built.
    FUZZ_ASSERT(compiler.Save_Device_Image(Project().string()).ok);
    for (int bank = 1; bank <= 3; ++bank)
        FUZZ_ASSERT(cfr::Read_File(bin / cfr::Bank_File_Names[bank - 1]) == banks[bank - 1]);
    return 0;
}
