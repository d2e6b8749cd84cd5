#include "edit/clip_text.h"

#include <gtest/gtest.h>

#include <chrono>

namespace cfr {
namespace {

std::string Utf16le(std::u16string_view text) {
    std::string bytes;
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

struct Offer_Case {
    const char* name;
    Clip_Offer offer;
    Cell_Block cells;
};

// What each program puts on the clipboard, and the cells it must give.
TEST(Clip_Text, Reads_What_Spreadsheets_Offer) {
    const Offer_Case cases[] = {
        {"LibreOffice TSV keeps line breaks and tabs inside quoted cells",
         {.libreoffice_tsv = Utf16le(u"Topic\tQoS\n\"line1\nline2\"\t\"a\tb\"\n"), .html = {}, .plain = {}},
         {{"Topic", "QoS"}, {"line1\nline2", "a\tb"}}},
        {"LibreOffice TSV as Calc 7.4 gives it on Linux: UTF-8, quotes only around line breaks",
         {.libreoffice_tsv =
              "Topic\tQoS\tTemplate\nplant/a\t1\t\"line1\nline2\"\nplant/b\t2\tsay \"hi\"\n\t\t\n",
          .html = {},
          .plain = "Topic\tQoS\tTemplate\nplant/a\t1\tline1 line2\n"},
         {{"Topic", "QoS", "Template"},
          {"plant/a", "1", "line1\nline2"},
          {"plant/b", "2", "say \"hi\""},
          {"", "", ""}}},
        {"LibreOffice TSV with a byte-order mark and accents",
         {.libreoffice_tsv = Utf16le(u"\xFEFFtemp\xE9rature\t1"), .html = {}, .plain = {}},
         {{"temp\xC3\xA9rature", "1"}}},
        {"Calc HTML: <br> inside a cell, an empty cell written as <br>, attributes, entities",
         {.libreoffice_tsv = {},
          .html =
              "<html><head><style>td{}</style></head><body><table cellspacing=\"0\" border=\"0\">"
              "<colgroup width=\"85\"></colgroup><tr><td height=\"17\" align=\"left\">plant/a</td>"
              "<td align=\"right\" sdval=\"1\" sdnum=\"1033;\">1</td></tr>\n<tr>"
              "<td height=\"34\" align=\"left\">x<br>y</td><td align=\"left\"><br></td></tr></table></body>",
          .plain = "ignored"},
         {{"plant/a", "1"}, {"x\ny", ""}}},
        {"Excel HTML: character references, folded blanks, a no-break space, th cells, colspan",
         {.libreoffice_tsv = {},
          .html = "<table><tr><th>A &amp; B</th><td colspan=2>&lt;c&gt; &#233;&#xE9;</td><td>\n  two   words "
                  "\n</td>"
                  "</tr><tr><td>&nbsp;lead</td><td>&unknown; &</td></tr></table>",
          .plain = {}},
         {{"A & B", "<c> \xC3\xA9\xC3\xA9", "", "two words"}, {" lead", "&unknown; &"}}},
        {"Excel plain text: CR LF, doubled quotes, a trailing line end",
         {.libreoffice_tsv = {}, .html = {}, .plain = "a\tb\r\n\"say \"\"hi\"\"\"\tc\r\n"},
         {{"a", "b"}, {"say \"hi\"", "c"}}},
        {"plain text with a byte-order mark and no line end",
         {.libreoffice_tsv = {},
          .html = {},
          .plain = "\xEF\xBB\xBF"
                   "a\tb"},
         {{"a", "b"}}},
        {"ragged rows and empty cells",
         {.libreoffice_tsv = {}, .html = {}, .plain = "a\tb\tc\nd\n\t\n\ne\t"},
         {{"a", "b", "c"}, {"d"}, {"", ""}, {""}, {"e", ""}}},
        {"a quote that never closes is a character",
         {.libreoffice_tsv = {}, .html = {}, .plain = "\"abc\tdef\nxyz"},
         {{"\"abc", "def"}, {"xyz"}}},
        {"a quote closing on a later line holds the tab and the line end",
         {.libreoffice_tsv = {}, .html = {}, .plain = "\"abc\tdef\n\"x"},
         {{"abc\tdef\nx"}}},
        {"text after a closing quote joins the cell",
         {.libreoffice_tsv = {}, .html = {}, .plain = "\"ab\"cd\te"},
         {{"abcd", "e"}}},
        {"HTML without a table falls back to the plain text",
         {.libreoffice_tsv = {}, .html = "<p>just a paragraph</p>", .plain = "p1\tp2"},
         {{"p1", "p2"}}},
        {"the LibreOffice form wins over HTML and plain text",
         {.libreoffice_tsv = Utf16le(u"tsv"),
          .html = "<table><tr><td>html</td></tr></table>",
          .plain = "plain"},
         {{"tsv"}}},
    };
    for (const Offer_Case& c : cases) {
        const Clip_Read read = Read_Clip(c.offer);
        EXPECT_EQ(read.fault, Clip_Fault::None) << c.name;
        EXPECT_EQ(read.cells, c.cells) << c.name;
    }
}

TEST(Clip_Text, Refuses_What_Is_No_Table_Or_Too_Much) {
    struct Fault_Case {
        const char* name;
        Clip_Offer offer;
        Clip_Fault fault;
    };
    const std::string million_rows = [] {
        std::string text;
        for (int i = 0; i < 1'000'000; ++i) text += "row\n";
        return text;
    }();
    const Fault_Case cases[] = {
        {"nothing at all (an image only)", {}, Clip_Fault::No_Text},
        {"empty texts", {.libreoffice_tsv = "", .html = "", .plain = ""}, Clip_Fault::No_Text},
        {"a million rows",
         {.libreoffice_tsv = {}, .html = {}, .plain = million_rows},
         Clip_Fault::Too_Many_Rows},
        {"too many columns",
         {.libreoffice_tsv = {}, .html = {}, .plain = std::string(100, '\t')},
         Clip_Fault::Too_Many_Columns},
        {"more text than a table could ever hold",
         {.libreoffice_tsv = {}, .html = {}, .plain = std::string(17 * 1024 * 1024, 'x')},
         Clip_Fault::Too_Large},
    };
    for (const Fault_Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const Clip_Read read = Read_Clip(c.offer);
        EXPECT_EQ(read.fault, c.fault) << c.name;
        EXPECT_TRUE(read.cells.empty()) << c.name;
        // Generous: a reader that went on past the limits would take far longer.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.name;
    }
}

TEST(Clip_Text, Binary_Bytes_Read_As_Text_Without_Going_Past_The_Input) {
    const std::string bytes("\xFF\xFE\x00\x01\"\t\x80\n\xC3", 9);
    const Clip_Read read = Parse_Tsv(bytes);
    ASSERT_EQ(read.fault, Clip_Fault::None);
    ASSERT_EQ(read.cells.size(), 2u);
    // Bytes that are not UTF-8 are replaced, never passed on.
    for (const auto& row : read.cells)
        for (const std::string& cell : row) EXPECT_EQ(cell.find('\xFF'), std::string::npos);
    const Clip_Read html = Parse_Html_Table("<table><tr><td>\xFF&#0;&#x110000;&#99999999999;</td>");
    ASSERT_EQ(html.fault, Clip_Fault::None);
    EXPECT_EQ(html.cells, (Cell_Block{{"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}}));
}

TEST(Clip_Text, Writes_Tab_Separated_Text_As_Spreadsheets_Quote_It) {
    const Cell_Block block{{"plain", "say \"hi\"", ""}, {"two\nlines", "tab\there", "CR\r"}};
    EXPECT_EQ(Block_Tsv(block), "plain\t\"say \"\"hi\"\"\"\t\n\"two\nlines\"\t\"tab\there\"\t\"CR\r\"\n");
}

// What the program copies reads back the same through either format.
TEST(Clip_Text, Both_Written_Formats_Read_Back_The_Same_Cells) {
    const Cell_Block block{{"Topic", "  two  blanks ", "a&b<c>\"d\"", ""},
                           {"line1\nline2", "tab\tinside", " ", "\xC3\xA9t\xC3\xA9 $VALUE$"},
                           {"{\"t\": $VALUE$, \n \"u\": 1}", "", "", ""}};
    EXPECT_EQ(Parse_Tsv(Block_Tsv(block)).cells, block);
    EXPECT_EQ(Parse_Html_Table(Block_Html(block)).cells, block);
    EXPECT_EQ(Read_Clip({.libreoffice_tsv = {}, .html = Block_Html(block), .plain = Block_Tsv(block)}).cells,
              block);
}

} // namespace
} // namespace cfr
