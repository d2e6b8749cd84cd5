// cfr117-cli map, run as an integrator runs it: the text and JSON reports, the SVG picture and the
// exit codes.

#include "core/map/data_map.h"
#include "image_test_support.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace cfr {
namespace {

namespace fs = std::filesystem;
using test::Run_Cli;
using test::Run_Result;

// Builds the attributes of one enabled OPC UA variable row for test::OPC_UA_Server, with position
// and length written as decimal text and an empty mnemonic. The map numbers rows in the order they
// are passed, so the first variable is "OPC UA row 1".
test::Attributes Variable(const std::string& name, const std::string& type, int position, int length,
                          const std::string& access) {
    return {{"Enable", "Y"},
            {"Type", type},
            {"Position", std::to_string(position)},
            {"Length", std::to_string(length)},
            {"Name", name},
            {"ReadWrite", access},
            {"Mnemonic", ""}};
}

// A Float variable published as Int (a problem) and a variable no rule fills (a note); names that
// need escaping in every format.
const std::string Problem_Variables =
    test::OPC_UA_Server({Variable("T\"<&>\\", "Float", 0, 4, "Read/Write"),
                         Variable("Line\nbreak", "Int16", 10, 2, "Read Only")});
// One publish rule on bytes 0 to 3 (Position 0, Dimension 4), typed Int. It shares its bytes with
// the Float variable, which gives both the type_mismatch problem and the link. With no subscribe
// rule, nothing writes the Read Only Int16 at bytes 10 and 11, which gives the note.
const std::string Problem_Topics = test::MQTT_Set_Topic(
    {test::Publish_Row({{"Topic", "plant/t"}, {"DataType", "Int"}, {"Position", "0"}, {"Dimension", "4"}})},
    {});

// Each argument list must be refused with exit code 2: no folder, two folders, a folder that is
// not there, --svg with no path, an unknown option, --json twice, a project whose MQTT file does
// not parse, and an SVG path in a folder that does not exist.
TEST(Data_Map_Cli, Usage_Errors_And_Unreadable_Projects_Exit_With_2) {
    // The MQTT file holds only an opening root tag, so it is not well-formed XML.
    const test::Image_Project broken({.mqtt = "<MQTT_Set_Topic>"});
    const test::Temp_Dir dir;
    const std::string missing = (dir / "missing").string();
    const std::vector<std::vector<std::string>> cases = {
        {"map"},
        {"map", dir.str(), dir.str()},
        {"map", missing},
        {"map", dir.str(), "--svg"},
        {"map", dir.str(), "--xml"},
        {"map", dir.str(), "--json", "--json"},
        {"map", broken.Path()},
        {"map", dir.str(), "--svg", (dir / "no/such/folder/map.svg").string()},
    };
    for (const auto& args : cases) {
        const Run_Result run = Run_Cli(args);
        EXPECT_EQ(run.exit_code, 2) << ::testing::PrintToString(args);
        EXPECT_FALSE(run.err.empty()) << ::testing::PrintToString(args);
        // A refused run writes nothing to standard output, so no partial report is left for a
        // caller that reads it.
        EXPECT_TRUE(run.out.empty()) << ::testing::PrintToString(args);
    }
    // The broken project again, to check that the message names the file and the parse failure.
    const Run_Result unreadable = Run_Cli({"map", broken.Path()});
    EXPECT_NE(unreadable.err.find("MQTT_Set_Topic.xml: the file is not well-formed XML"), std::string::npos)
        << unreadable.err;
}

TEST(Data_Map_Cli, Text_And_Json_Reports) {
    const test::Image_Project project({.opc_ua = Problem_Variables, .mqtt = Problem_Topics});
    const Run_Result text = Run_Cli({"map", project.Path()});
    // Exit code 1 because the report holds a problem; a project with only notes and links exits 0,
    // as the end of this test shows.
    EXPECT_EQ(text.exit_code, 1);
    // Text escapes only the line break in a name, as the two characters \n, and gives byte ranges
    // inclusively: the 4-byte Float at position 0 reads "bytes 0 to 3". Problems come first, then
    // notes, links and the item list. "Read/Write" maps to read_write, "Read Only" to read, and a
    // publish rule reads.
    EXPECT_EQ(text.out,
              "Problems: 1   Notes: 1   Links: 1\n"
              "problem type_mismatch: bytes 0 to 3: OPC UA row 1 \"T\"<&>\\\"; Publish row 1 \"plant/t\": "
              "The OPC UA type and the MQTT data type of the same bytes disagree\n"
              "note never_written: bytes 10 to 11: OPC UA row 2 \"Line\\nbreak\": Read Only, and no "
              "subscribe rule writes its bytes: its clients see the initial value unless something "
              "else fills them\n"
              "link link: bytes 0 to 3: OPC UA row 1 \"T\"<&>\\\"; Publish row 1 \"plant/t\": OPC UA "
              "variable and MQTT rule on the same bytes\n"
              "items: 3\n"
              "OPC UA row 1 \"T\"<&>\\\": bytes 0 to 3, Float, read_write\n"
              "OPC UA row 2 \"Line\\nbreak\": bytes 10 to 11, Int16, read\n"
              "Publish row 1 \"plant/t\": bytes 0 to 3, Int, read\n");

    const Run_Result json = Run_Cli({"map", project.Path(), "--json"});
    EXPECT_EQ(json.exit_code, 1);
    // The JSON is checked in parts. Names get JSON escapes for the quote, backslash and line
    // break. Issues point at items as [side, row] pairs, and "end" is one past the last byte:
    // bytes 0 to 3 give start 0, end 4, and bytes 10 to 11 give end 12.
    for (const char* part : {
             "{\"bytes\": 2000, \"items\": [",
             "{\"side\": \"opcua\", \"row\": 1, \"name\": \"T\\\"<&>\\\\\", \"type\": \"Float\", \"start\": "
             "0, "
             "\"length\": 4, \"access\": \"read_write\"}",
             "\"name\": \"Line\\nbreak\"",
             "{\"side\": \"publish\", \"row\": 1, \"name\": \"plant/t\", \"type\": \"Int\", \"start\": 0, "
             "\"length\": 4, \"access\": \"read\"}",
             "{\"kind\": \"type_mismatch\", \"level\": \"problem\", \"items\": [[\"opcua\", 1], "
             "[\"publish\", 1]], "
             "\"start\": 0, \"end\": 4, \"message\": \"The OPC UA type and the MQTT data type of the same "
             "bytes "
             "disagree\"}",
             "{\"kind\": \"never_written\", \"level\": \"note\", \"items\": [[\"opcua\", 2]], \"start\": 10, "
             "\"end\": 12,",
         })
        EXPECT_NE(json.out.find(part), std::string::npos) << part << "\n" << json.out;

    // Notes and links alone are no problem.
    const test::Image_Project fine(
        {.opc_ua = test::OPC_UA_Server({Variable("T", "Float", 0, 4, "Read/Write")}),
         .mqtt = test::MQTT_Set_Topic({test::Publish_Row({{"DataType", "Float"}, {"Dimension", "4"}})}, {})});
    // Float against Float on the same bytes is a link without a mismatch. The publish row sets
    // only its data type and dimension and takes the rest from test::Publish_Row.
    EXPECT_EQ(Run_Cli({"map", fine.Path()}).exit_code, 0);
    EXPECT_EQ(Run_Cli({"map", fine.Path(), "--json"}).exit_code, 0);
}

TEST(Data_Map_Cli, The_Svg_Has_One_Square_Per_Byte) {
    const test::Image_Project project({.opc_ua = Problem_Variables, .mqtt = Problem_Topics});
    const fs::path svg = project.dir / "map.svg";
    // Both options in one run; --json after the SVG path is still taken as an option.
    const Run_Result run = Run_Cli({"map", project.Path(), "--svg", svg.string(), "--json"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(run.out.starts_with("{\"bytes\": 2000")); // the report goes on as asked
    // No file named after the picture with ".tmp" added is left once the command ends.
    EXPECT_FALSE(fs::exists(svg.string() + ".tmp"));

    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(svg.c_str());
    ASSERT_TRUE(parsed) << parsed.description();
    const pugi::xml_node root = document.child("svg");
    ASSERT_TRUE(root);
    EXPECT_STREQ(root.attribute("xmlns").value(), "http://www.w3.org/2000/svg");
    std::vector<pugi::xml_node> squares;
    for (pugi::xml_node rect : root.children("rect"))
        if (std::string_view(rect.attribute("class").value()) == "byte") squares.push_back(rect);
    ASSERT_EQ(squares.size(), static_cast<std::size_t>(Data_Array_Bytes));

    // 50 to a line in byte order; the colour of the use, red around a problem.
    const auto colour = [](Byte_Use use) {
        // Formats the use's colour number as "#" and six upper-case hex digits, e.g. 0xE00000
        // gives "#E00000". The buffer of 8 holds those seven characters and the terminator.
        char text[8];
        std::snprintf(text, sizeof text, "#%06X", Byte_Use_Info(use).colour);
        return std::string(text);
    };
    const pugi::xml_node first = squares[0];
    // With Map_Bytes_Per_Line squares to a line, the square of that index starts the second line:
    // same x as byte 0, lower down.
    const pugi::xml_node below = squares[Map_Bytes_Per_Line];
    EXPECT_EQ(first.attribute("x").as_int(), below.attribute("x").as_int());
    EXPECT_GT(below.attribute("y").as_int(), first.attribute("y").as_int());
    EXPECT_GT(squares[1].attribute("x").as_int(), first.attribute("x").as_int());
    // Byte 0 is used by both the Float variable and the publish rule, so it takes the Several
    // colour, and the type mismatch on it adds the red outline.
    EXPECT_EQ(first.attribute("fill").value(), colour(Byte_Use::Several));
    EXPECT_STREQ(first.attribute("stroke").value(), "#E00000");
    // Byte 10 belongs only to the Read Only Int16, whose never_written note brings no red outline.
    EXPECT_EQ(squares[10].attribute("fill").value(), colour(Byte_Use::OPC_UA_Read));
    EXPECT_STRNE(squares[10].attribute("stroke").value(), "#E00000");
    // Byte 12 lies past the Int16's bytes 10 and 11 and nothing uses it, so it gets the Unused
    // colour and no title.
    EXPECT_EQ(squares[12].attribute("fill").value(), colour(Byte_Use::Unused));
    EXPECT_FALSE(squares[12].child("title"));
    // The names come back as they were, markup characters and all.
    EXPECT_STREQ(
        first.child("title").text().get(),
        "Byte 0\nOPC UA row 1 \"T\"<&>\\\" (Float, read and written)\nPublish row 1 \"plant/t\" (Int, read)");
    // The offsets of the lines and the legend.
    std::vector<std::string> texts;
    for (pugi::xml_node text : root.children("text")) texts.emplace_back(text.text().get());
    // With 2000 bytes, the count the JSON report gives, at 50 to a line, the lines start at 0, 50,
    // ..., 1950, so "1950" labels the last line.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "1950"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "OPC UA, Read/Write"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Problem (red outline)"), texts.end());
}

} // namespace
} // namespace cfr
