// The data map of a project folder made from the input: OPC_UA_Server.xml and
// MQTT_Set_Topic.xml split at a marker (an empty or absent part is a file that does not exist).
// Every finding names items of the map in order, problems come first, the picture's colours and
// outlines agree with the items and problems, the text report keeps one line per finding and per
// item whatever the names hold, and the SVG is well-formed with one square per byte.

#include "core/app/file_util.h"
#include "core/lang/text_table.h"
#include "core/map/data_map_read.h"
#include "core/map/data_map_report.h"
#include "support.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <unistd.h>

namespace {

const std::filesystem::path& Project() {
    return cfr::fuzz::Project_Dir("fuzz-data-map");
}

void Write_Project(std::string_view input) {
    cfr::fuzz::Write_Project_Files(Project(), input, {"OPC_UA_Server.xml", "MQTT_Set_Topic.xml"});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const cfr::Shared_State state = [] {
        cfr::Shared_State texts;
        cfr::Fill_Default_Texts(texts);
        return texts;
    }();
    Write_Project(cfr::fuzz::As_Text(data, size));
    const cfr::Data_Map map = cfr::Project_Data_Map(Project().string());

    std::array<bool, cfr::Data_Array_Bytes> in_problem{};
    cfr::Finding_Level previous = cfr::Finding_Level::Problem;
    for (const cfr::Map_Finding& finding : map.findings) {
        FUZZ_ASSERT(!finding.items.empty());
        FUZZ_ASSERT(std::is_sorted(finding.items.begin(), finding.items.end()));
        FUZZ_ASSERT(finding.items.front() >= 0 && finding.items.back() < static_cast<int>(map.items.size()));
        FUZZ_ASSERT(finding.start <= finding.end);
        const cfr::Finding_Level level = cfr::Level_Of(finding.kind);
        FUZZ_ASSERT(level >= previous);
        previous = level;
        if (level != cfr::Finding_Level::Problem) continue;
        for (std::int64_t b = std::max<std::int64_t>(finding.start, 0);
             b < std::min<std::int64_t>(finding.end, cfr::Data_Array_Bytes); ++b)
            in_problem[static_cast<std::size_t>(b)] = true;
    }
    FUZZ_ASSERT(map.problem == in_problem);
    for (int byte = 0; byte < cfr::Data_Array_Bytes; ++byte) {
        const std::size_t users = map.Items_At(byte).size();
        const cfr::Byte_Use use = map.uses[static_cast<std::size_t>(byte)];
        FUZZ_ASSERT((use == cfr::Byte_Use::Unused) == (users == 0));
        FUZZ_ASSERT((use == cfr::Byte_Use::Several) == (users > 1));
    }

    // A summary line, a line per finding, the items' heading, a line per item.
    const std::string text = cfr::Data_Map_Text(map, state);
    FUZZ_ASSERT(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) ==
                map.findings.size() + map.items.size() + 2);
    FUZZ_ASSERT(std::none_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\0'; }));

    const std::string json = cfr::Data_Map_Json(map, state);
    FUZZ_ASSERT(std::none_of(json.begin(), json.end(),
                             [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\n'; }));

    pugi::xml_document svg;
    const std::string picture = cfr::Data_Map_Svg(map, state);
    FUZZ_ASSERT(svg.load_buffer(picture.data(), picture.size()));
    std::size_t squares = 0;
    for (pugi::xml_node rect : svg.child("svg").children("rect"))
        if (std::string_view(rect.attribute("class").value()) == "byte") ++squares;
    FUZZ_ASSERT(squares == cfr::Data_Array_Bytes);
    return 0;
}
