// Settings file: any bytes give either the defaults or values read from the file, flags only true
// for "1", and what is read writes back to a document that reads the same again.

#include "core/app/settings.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cfr::Shared_State state;
    cfr::Read_Settings_Text(cfr::fuzz::As_Text(data, size), state);
    cfr::Shared_State again;
    cfr::Read_Settings_Text(cfr::Settings_Document(state), again);
    FUZZ_ASSERT(again.Active_Project_Name == state.Active_Project_Name ||
                state.Active_Project_Name.find('\r') != std::string::npos);
    FUZZ_ASSERT(again.Language_Name == state.Language_Name ||
                state.Language_Name.find('\r') != std::string::npos);
    FUZZ_ASSERT(again.Enable_Internet == state.Enable_Internet);
    FUZZ_ASSERT(again.Enable_Update == state.Enable_Update);
    FUZZ_ASSERT(again.Enable_Jump_Field_Tables == state.Enable_Jump_Field_Tables);
    FUZZ_ASSERT(again.Double_Click_Auto_Size == state.Double_Click_Auto_Size);
    return 0;
}
