/*
 * Tests how clipboard offers are read into a block of cells, and how cells are written back out as
 * tab-separated text and SYLK. Read_Clip takes up to three offered texts. It prefers the
 * spreadsheet's own tab-separated form, then HTML, then plain text, and falls back when a form is
 * empty or holds no table. Where the own form turned line breaks into blanks and an HTML table of
 * the same shape is offered, the breaks are taken back from the HTML. Empty offers and input past
 * the row, column or size limits give a fault and no cells, and timing checks require every input,
 * however hostile, to be read in one pass.
 */
#include "core/edit/clip_text.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <chrono>

namespace cfr {
namespace {

// Clipboard bytes exactly as Calc 7.4 offered them (fixtures/calc74/README.md says how).
std::string Calc(const char* name) {
    // Reads a recorded clipboard file from the calc74 folder under the directory named by the
    // CFR117_FIXTURE_DIR macro.
    return test::Read_Text(std::filesystem::path(CFR117_FIXTURE_DIR) / "calc74" / name);
}

// The cells typed into Calc for the block.* fixtures.
const Cell_Block Calc_Block{{"Line A\nLine B", "Line A\n   Line B", "0012", "1e3", "", "End"},
                            {"Plain text", "1.00E+03", "12", "Two  blanks", "X", ""}};
// The cells of the quotes.* fixtures.
const Cell_Block Calc_Quotes{
    {"a;b",         "say \"hi\"", "=x",    "\xC3\xA9 \xE2\x82\xAC \xE6\xB8\xA9\xE5\xBA\xA6",
     "x;;y",        "a\";b",      "\"",    "Line A\n  Line B",
     "tab\there",   "end ",       "0012",  "1e3",
     "-5",          "TRUE",       "1/2",   "12%",
     "$VALUE$",     "",           "\"q\"", ";",
     "back\\slash", " lead",      "a  b"}};

// Encodes UTF-16 text as little-endian bytes, low byte first: u"A" (0x0041) gives 0x41 then 0x00.
// The tests use it to offer the own form in that encoding.
std::string Utf16le(std::u16string_view text) {
    std::string bytes;
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// One offer, the name printed on failure, and the cells the offer must read as.
struct Offer_Case {
    const char* name;
    Clip_Offer offer;
    Cell_Block cells;
};

// What each program puts on the clipboard, and the cells it must give.
TEST(Clip_Text, Reads_What_Spreadsheets_Offer) {
    // The own form is read from UTF-16LE or UTF-8 and loses a leading byte-order mark. It quotes
    // only cells with a tab or line break, so "q" keeps its quotes. HTML cells turn <br> into a
    // line break, decode entities, fold and trim blanks and keep each no-break space. An unknown
    // entity stays as written, and colspan adds empty cells. Plain text takes CR LF and doubled
    // quotes, and treats a quote that never closes as a character. An empty line is one empty
    // cell, and a trailing tab adds one.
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
        {"LibreOffice TSV in UTF-16LE whose every cell is Chinese",
         {.libreoffice_tsv = Utf16le(u"\x6E29\x5EA6\t\x6E29\n"), .html = {}, .plain = {}},
         {{"\xE6\xB8\xA9\xE5\xBA\xA6", "\xE6\xB8\xA9"}}},
        {"LibreOffice TSV quotes only cells with a tab or a line break; other quotes are text",
         {.libreoffice_tsv = Utf16le(u"\"q\"\t\"\t\"a\"\"\nb\"\t\"x\"y\n"), .html = {}, .plain = {}},
         {{"\"q\"", "\"", "a\"\nb", "\"x\"y"}}},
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
                  "</tr><tr><td>&nbsp;lead</td><td>&unknown; &</td><td>&nbsp;&nbsp; x&nbsp;<br>&nbsp;y </td>"
                  "<td>&#1;&#32;</td></tr></table>",
          .plain = {}},
         {{"A & B", "<c> \xC3\xA9\xC3\xA9", "", "two words"}, {" lead", "&unknown; &", "   x \n y", "\x01"}}},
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
    // Every case must read without a fault and give exactly these cells, row lengths included.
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
    // Built once: a million 4-byte rows, 4,000,000 bytes in all, which the reader refuses for
    // their row count.
    const std::string million_rows = [] {
        std::string text;
        for (int i = 0; i < 1'000'000; ++i) text += "row\n";
        return text;
    }();
    // All three texts absent or empty is No_Text. 100 tabs make one row of 101 cells, past the
    // column limit. 17 MiB of a single repeated character is refused for its size alone.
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
        // A refused offer gives no partial cells.
        EXPECT_TRUE(read.cells.empty()) << c.name;
        // Generous: a reader that went on past the limits would take far longer.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.name;
    }
}

// Text made to make a reader go back over what it has read: each must still take one pass.
TEST(Clip_Text, Hostile_Text_Reads_In_One_Pass) {
    // Builds count copies of piece in one buffer reserved up front.
    const auto times = [](std::string_view piece, std::size_t count) {
        std::string text;
        text.reserve(piece.size() * count);
        for (std::size_t i = 0; i < count; ++i) text += piece;
        return text;
    };
    // Two million repeats make inputs of several megabytes: the quote case, for example, is
    // 2,000,000 × 4 bytes = 8,000,000 bytes.
    constexpr std::size_t Many = 2'000'000;
    const struct {
        const char* name;
        Clip_Offer offer;
    } cases[] = {
        {"ampersands without a semicolon in an HTML cell",
         {.libreoffice_tsv = {}, .html = "<table><tr><td>" + times("&", Many), .plain = {}}},
        {"unclosed tags and comments",
         {.libreoffice_tsv = {}, .html = "<table><tr><td>" + times("<!-- <td <b ", Many / 4), .plain = {}}},
        {"quotes in LibreOffice's form",
         {.libreoffice_tsv = times("\"a\"\"", Many), .html = {}, .plain = {}}},
        {"quotes that close only at the end",
         {.libreoffice_tsv = {}, .html = {}, .plain = times("\"a", Many) + "\"\t"}},
        {"LibreOffice's form beside an HTML table of the same shape",
         {.libreoffice_tsv = times("a ", Many) + "\n",
          .html = "<table><tr><td>" + times("a<br>", Many) + "</td></tr></table>",
          .plain = {}}},
    };
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const Clip_Read read = Read_Clip(c.offer);
        // Only No_Text is ruled out: these inputs may read as cells or run into a limit, but must
        // never look like an empty offer.
        EXPECT_NE(read.fault, Clip_Fault::No_Text) << c.name;
        // Generous: a reader that goes back over the text takes minutes.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.name;
    }
}

TEST(Clip_Text, Binary_Bytes_Read_As_Text_Without_Going_Past_The_Input) {
    // Nine bytes, given with an explicit length so the embedded NUL stays in the string. They hold
    // bytes that form no valid text, one line break, which makes the two rows, and a cut-off
    // multi-byte sequence at the very end.
    const std::string bytes("\xFF\xFE\x00\x01\"\t\x80\n\xC3", 9);
    const Clip_Read read = Parse_Tsv(bytes);
    ASSERT_EQ(read.fault, Clip_Fault::None);
    ASSERT_EQ(read.cells.size(), 2u);
    // Bytes that are not UTF-8 are replaced, never passed on, and so is NUL.
    for (const auto& row : read.cells)
        for (const std::string& cell : row)
            EXPECT_EQ(cell.find_first_of(std::string("\xFF\0", 2)), std::string::npos);
    // A NUL inside an HTML cell is replaced too. The length 14 keeps it in the string, and the
    // table and cell need no closing tags.
    EXPECT_EQ(Parse_Html_Table(std::string("<table><td>a\0b", 14)).cells, (Cell_Block{{"a\xEF\xBF\xBD"
                                                                                       "b"}}));
    // A raw invalid byte, reference zero, one above the highest Unicode code point, and one too
    // large for any integer each become one replacement sequence, four in all.
    const Clip_Read html = Parse_Html_Table("<table><tr><td>\xFF&#0;&#x110000;&#99999999999;</td>");
    ASSERT_EQ(html.fault, Clip_Fault::None);
    EXPECT_EQ(html.cells, (Cell_Block{{"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}}));
}

TEST(Clip_Text, Writes_Tab_Separated_Text_As_Spreadsheets_Quote_It) {
    // Cells with a quote, line break, tab or CR are quoted with their inner quotes doubled. Other
    // cells, the empty one included, are written bare, and every row ends with a line break.
    const Cell_Block block{{"plain", "say \"hi\"", ""}, {"two\nlines", "tab\there", "CR\r"}};
    EXPECT_EQ(Block_Tsv(block), "plain\t\"say \"\"hi\"\"\"\t\n\"two\nlines\"\t\"tab\there\"\t\"CR\r\"\n");
}

// What the program copies reads back the same.
TEST(Clip_Text, Written_Text_Reads_Back_The_Same_Cells) {
    // A byte-order mark at the start of the first cell, edge blanks, markup characters and a lone
    // blank must all survive the round trip, both through Parse_Tsv and through Read_Clip's
    // plain-text path.
    const Cell_Block block{{"\xEF\xBB\xBFTopic after a byte-order mark", "  two  blanks ", "a&b<c>\"d\"", ""},
                           {"line1\nline2", "tab\tinside", " ", "\xC3\xA9t\xC3\xA9 $VALUE$"},
                           {"{\"t\": $VALUE$, \n \"u\": 1}", "\"q\"", "", ""}};
    EXPECT_EQ(Parse_Tsv(Block_Tsv(block)).cells, block);
    EXPECT_EQ(Read_Clip({.libreoffice_tsv = {}, .html = {}, .plain = Block_Tsv(block)}).cells, block);
}

// The formats exactly as Calc 7.4 offers them, read back into the cells typed there.
TEST(Clip_Text, Reads_Calc_Clipboard_As_Recorded) {
    Cell_Block html_only = Calc_Block; // HTML folds the blanks after a line break, as a browser
    html_only[0][1] = "Line A\nLine B";
    html_only[1][3] = "Two blanks";
    Cell_Block after_link_quotes = Calc_Quotes; // a tab inside a cell is lost to both formats
    after_link_quotes[0][8] = "tab here";
    // The own form gives the typed cells whether it was asked for first or after the Link request.
    // In the Link case, the line breaks are taken from the HTML of the same shape. With no own
    // form, the HTML result is used as it reads.
    const struct {
        const char* name;
        Clip_Offer offer;
        Cell_Block cells;
    } cases[] = {
        {"Calc's own form asked first: line breaks in quotes",
         {.libreoffice_tsv = Calc("block.tsvc"), .html = Calc("block.html"), .plain = Calc("block.txt")},
         Calc_Block},
        {"Calc's own form after another program asked for Link: breaks come back from the HTML",
         {.libreoffice_tsv = Calc("block-after-link.tsvc"),
          .html = Calc("block.html"),
          .plain = Calc("block.txt")},
         Calc_Block},
        {"one cell, Calc's own form asked first",
         {.libreoffice_tsv = Calc("cell.tsvc"), .html = Calc("cell.html"), .plain = Calc("cell.txt")},
         {{"Line A\n   Line B"}}},
        {"one cell after Link",
         {.libreoffice_tsv = Calc("cell-after-link.tsvc"),
          .html = Calc("cell.html"),
          .plain = Calc("cell.txt")},
         {{"Line A\n   Line B"}}},
        {"HTML and plain text only",
         {.libreoffice_tsv = {}, .html = Calc("block.html"), .plain = Calc("block.txt")},
         html_only},
        {"quotes, semicolons and texts like numbers as Calc writes them",
         {.libreoffice_tsv = Calc("quotes.tsvc"), .html = Calc("quotes.html"), .plain = {}},
         Calc_Quotes},
        {"the same after Link",
         {.libreoffice_tsv = Calc("quotes-after-link.tsvc"), .html = Calc("quotes.html"), .plain = {}},
         after_link_quotes},
    };
    // Each recorded offer must read without a fault into exactly its cells.
    for (const auto& c : cases) {
        const Clip_Read read = Read_Clip(c.offer);
        EXPECT_EQ(read.fault, Clip_Fault::None) << c.name;
        EXPECT_EQ(read.cells, c.cells) << c.name;
    }
}

// Calc's own form with its breaks turned into blanks, beside an HTML table of the same cells.
TEST(Clip_Text, Puts_Back_The_Line_Breaks_That_Calc_Turned_Into_Blanks) {
    // The own form's cell is matched against the HTML cell, with <br> as a line break. The blank
    // that stands for a break is replaced by it, and blanks before the break move after it. For
    // example, "a   b" beside "a  <br>b" gives "a\n  b". When the texts disagree, the HTML text is
    // taken.
    const struct {
        const char* name;
        const char* tsv;
        const char* html_cell;
        const char* cell;
    } cases[] = {
        {"one break", "Line A Line B", "Line A<br>Line B", "Line A\nLine B"},
        {"blanks after the break stay", "Line A    Line B", "Line A<br>   Line B", "Line A\n   Line B"},
        {"blanks inside a line stay", "a  b c", "a  b<br>c", "a  b\nc"},
        {"an empty line", "a  b", "a<br><br>b", "a\n\nb"},
        {"blanks before a break go after it", "a   b", "a  <br>b", "a\n  b"},
        {"blanks at the ends stay", "  a b  ", "a<br>b", "  a\nb  "},
        {"texts that differ: the HTML's text wins", "a b", "a<br>c", "a\nc"},
        {"a break where the form has no blank: the HTML's text wins", "ab", "a<br>b", "a\nb"},
    };
    for (const auto& c : cases) {
        // Every row starts with a plain cell x, so only the second cell differs between the two
        // forms.
        const std::string tsv = std::string("x\t") + c.tsv + "\n";
        const std::string html =
            std::string("<table><tr><td>x</td><td>") + c.html_cell + "</td></tr></table>";
        const Clip_Read read = Read_Clip({.libreoffice_tsv = tsv, .html = html, .plain = {}});
        EXPECT_EQ(read.cells, (Cell_Block{{"x", c.cell}})) << c.name;
    }
    // An HTML table of another shape says nothing about these cells.
    for (const char* html : {"<table><tr><td>a<br>b</td></tr></table>",
                             "<table><tr><td>x</td><td>a<br>b</td></tr><tr><td>y</td></tr></table>"}) {
        // One of these tables has one cell fewer and the other has an extra row. Neither matches
        // the own form's shape, so its "a b" is kept as it is.
        const Clip_Read read = Read_Clip({.libreoffice_tsv = "x\ta b\n", .html = html, .plain = {}});
        EXPECT_EQ(read.cells, (Cell_Block{{"x", "a b"}})) << html;
    }
}

// Every cell a text constant, as Calc writes its own text cells, so that Calc keeps "0012".
TEST(Clip_Text, Writes_Sylk_As_Calc_Does) {
    // Calc's bytes for its own text cells, but for two: Calc leaves its empty cell out, this
    // program writes it so that a paste empties the cell; "-5" goes as the number it reads as,
    // written as Calc writes its numbers (block.slk holds `C;X3;Y2;K12` for the number 12).
    std::string expected = Calc("quotes.slk");
    // Finds column 19's cell so that the empty cell in column 18, Calc_Quotes index 17, can be
    // inserted just before it.
    const std::size_t cell_19 = expected.find("C;X19;");
    ASSERT_NE(cell_19, std::string::npos);
    expected.insert(cell_19, "C;X18;Y1;K\"\"\n");
    // The five bytes K"-5" become K-5: the quotes go because -5 is written as a number.
    const std::size_t minus_5 = expected.find("K\"-5\"");
    ASSERT_NE(minus_5, std::string::npos);
    expected.replace(minus_5, 5, "K-5");
    EXPECT_EQ(Block_Sylk(Calc_Quotes), expected);
    EXPECT_NE(Calc("block.slk").find("C;X3;Y2;K12\n"), std::string::npos);

    // 12, 0 and -5 are written bare, while +5, 0012 and 2147483648, one above the largest 32-bit
    // int, stay quoted text. A semicolon inside text is doubled, and CR LF and a lone CR both
    // become the same escape sequence. The header line comes first, cells go in row order, and E
    // ends the text.
    EXPECT_EQ(Block_Sylk({{"a\r\nb", "c\rd", "12"}, {"", "e;", "0"}, {"+5", "0012", "2147483648"}}),
              "ID;PCALCOOO32\n"
              "C;X1;Y1;K\"a\x1B :b\"\n"
              "C;X2;Y1;K\"c\x1B :d\"\n"
              "C;X3;Y1;K12\n"
              "C;X1;Y2;K\"\"\n"
              "C;X2;Y2;K\"e;;\"\n"
              "C;X3;Y2;K0\n"
              "C;X1;Y3;K\"+5\"\n"
              "C;X2;Y3;K\"0012\"\n"
              "C;X3;Y3;K\"2147483648\"\n"
              "E\n");
}

} // namespace
} // namespace cfr
