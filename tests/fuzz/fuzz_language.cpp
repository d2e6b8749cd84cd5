// Language files: any bytes give a table of exactly 4200 entries (a "¶¶" text may set one empty).

#include "lang/text_table.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static cfr::Shared_State state;
    cfr::Fill_Default_Texts(state);
    cfr::Apply_Language_Lines(cfr::Decode_Language_Lines(cfr::fuzz::As_Text(data, size)), state.Text_Table,
                              state.Text_Table_Size);
    FUZZ_ASSERT(state.Text_Table.size() == 4200);
    FUZZ_ASSERT(state.Text_Table_Size == 4200);
    return 0;
}
