// ParGen.xml as the parameters window reads it: any bytes give all 103 values, and what was read
// writes back to a file that reads the same values again.

#include "core/params/par_gen_file.h"
#include "support.h"

#include <string_view>

namespace {

// A carriage return read from "&#13;" is written as it is, and XML readers end lines with a line
// feed alone: CR LF and CR read back as LF.
std::string Line_Feeds(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out.push_back(text[i]);
            continue;
        }
        out.push_back('\n');
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const cfr::Par_Read_Result read = cfr::Read_ParGen_Text(cfr::fuzz::As_Text(data, size));
    FUZZ_ASSERT(read.values.size() == 103);
    FUZZ_ASSERT(read.status == cfr::Xml_Load_Status::Ok ||
                read.status == cfr::Xml_Load_Status::Not_Well_Formed);
    FUZZ_ASSERT((read.status == cfr::Xml_Load_Status::Ok) == read.error.empty());
    if (read.status != cfr::Xml_Load_Status::Ok) FUZZ_ASSERT(read.values == cfr::Par_Defaults());

    for (int i = 0; i < cfr::Par_Count; ++i) {
        const std::string& value = read.values[static_cast<std::size_t>(i)];
        switch (cfr::Par_Elements[i].kind) {
        case cfr::Par_Kind::Flag:
            FUZZ_ASSERT(value == "0" || value == "1");
            break;
        case cfr::Par_Kind::Item:
            FUZZ_ASSERT(std::to_string(cfr::Par_Item(read.values, i)) == value);
            break;
        default:
            break;
        }
    }

    const std::string written = cfr::ParGen_Document(read.values);
    const cfr::Par_Read_Result again = cfr::Read_ParGen_Text(written);
    FUZZ_ASSERT(again.status == cfr::Xml_Load_Status::Ok);
    for (std::size_t i = 0; i < read.values.size(); ++i)
        FUZZ_ASSERT(Line_Feeds(again.values[i]) == Line_Feeds(read.values[i]));
    // Once written, a file reads back exactly.
    FUZZ_ASSERT(cfr::Read_ParGen_Text(cfr::ParGen_Document(again.values)).values == again.values);
    return 0;
}
