// Reading and writing comma-separated values as spreadsheets save them.

#include "core/tables/csv.h"

#include <gtest/gtest.h>

namespace cfr {
namespace {

using Fields = std::vector<std::string>;

// One input text together with the separator Read_Csv should detect and the records it should
// return. Each record pairs the line on which it starts with its fields.
struct Read_Case {
    const char* name;
    std::string bytes;
    char separator;
    std::vector<Csv_Record> records;
};

TEST(Csv, Reads_What_Spreadsheets_Save) {
    const Read_Case cases[] = {
        {"comma, LF", "a,b\n1,2\n", ',', {{1, {"a", "b"}}, {2, {"1", "2"}}}},
        {"semicolon, CR LF, BOM",
         "\xEF\xBB\xBF"
         "a;b\r\n1,5;2\r\n",
         ';',
         {{1, {"a", "b"}}, {2, {"1,5", "2"}}}},
        {"tab, lone CR", "a\tb\r1\t2", '\t', {{1, {"a", "b"}}, {2, {"1", "2"}}}},
        {"separators inside quotes do not count", "\"x,y,z\";b\n", ';', {{1, {"x,y,z", "b"}}}},
        {"no separator in the header: comma", "a\n1\n", ',', {{1, {"a"}}, {2, {"1"}}}},
        {"doubled quotes and empty fields",
         "a,b,c\n\"say \"\"hi\"\"\",,\"\"\n",
         ',',
         {{1, {"a", "b", "c"}}, {2, {"say \"hi\"", "", ""}}}},
        {"line breaks inside a field keep their bytes and count as lines",
         "a,b\n\"x\ny\",1\n\"p\r\nq\",2\nz,3\n",
         ',',
         {{1, {"a", "b"}}, {2, {"x\ny", "1"}}, {4, {"p\r\nq", "2"}}, {6, {"z", "3"}}}},
        {"empty lines are records", "a\n\nb\n", ',', {{1, {"a"}}, {2, {""}}, {3, {"b"}}}},
        {"a separator at the end gives an empty field",
         "a,b,\n1,2,",
         ',',
         {{1, {"a", "b", ""}}, {2, {"1", "2", ""}}}},
        {"a quote inside an unquoted field is text",
         "a,b\n5\" pipe,2\n",
         ',',
         {{1, {"a", "b"}}, {2, {"5\" pipe", "2"}}}},
        {"UTF-8 text", "n\n\"é € 😀\"\n", ',', {{1, {"n"}}, {2, {"é € 😀"}}}},
        {"empty file", "", ',', {}},
        {"byte-order mark only", "\xEF\xBB\xBF", ',', {}},
    };
    // None of these inputs is malformed, so any entry in errors fails the case.
    for (const Read_Case& c : cases) {
        const Csv_Document document = Read_Csv(c.bytes);
        EXPECT_EQ(document.separator, c.separator) << c.name;
        EXPECT_TRUE(document.errors.empty()) << c.name;
        // ASSERT ends this case before the loop below indexes past the end of a shorter record
        // list.
        ASSERT_EQ(document.records.size(), c.records.size()) << c.name;
        for (std::size_t i = 0; i < c.records.size(); ++i) {
            EXPECT_EQ(document.records[i].line, c.records[i].line) << c.name << " record " << i;
            EXPECT_EQ(document.records[i].fields, c.records[i].fields) << c.name << " record " << i;
        }
    }
}

TEST(Csv, Faults_Carry_The_Line_Of_Their_Record) {
    struct Fault_Case {
        std::string bytes;
        std::vector<std::pair<int, Csv_Fault>> errors;
        std::size_t records;
    };
    const Fault_Case cases[] = {
        {"a,b\n\"x\ny\",1\n2,\"open\n\nrest", {{4, Csv_Fault::Unclosed_Quote}}, 3},
        {"a,b\n\"x\"y,1\n\"ok\",2\n", {{2, Csv_Fault::Text_After_Quote}}, 3},
        {"a,b\n1,2\n3,caf\xE9\n", {{3, Csv_Fault::Not_Utf8}}, 3},
        {"a\n\xEF\xBB\n", {{2, Csv_Fault::Not_Utf8}}, 2},
    };
    for (const Fault_Case& c : cases) {
        const Csv_Document document = Read_Csv(c.bytes);
        // Errors are compared in order, so an extra fault or a different first fault fails here.
        ASSERT_EQ(document.errors.size(), c.errors.size()) << c.bytes;
        for (std::size_t i = 0; i < c.errors.size(); ++i) {
            EXPECT_EQ(document.errors[i].line, c.errors[i].first) << c.bytes;
            EXPECT_EQ(document.errors[i].fault, c.errors[i].second) << c.bytes;
        }
        EXPECT_EQ(document.records.size(), c.records) << c.bytes;
    }
    // The text after a closing quote stays in its field, so the other fields keep their places.
    EXPECT_EQ(Read_Csv("\"x\"y,1").records[0].fields, (Fields{"xy", "1"}));
}

// Append_Csv_Record ends each record with CR LF. It quotes a field only if the field holds a
// comma, semicolon, tab, quote or line break, or starts or ends with a space, and it doubles inner
// quotes. Reading the output back must give the same fields.
TEST(Csv, Writes_Quoted_Only_Where_Needed_And_Reads_Back) {
    const std::vector<std::pair<Fields, std::string>> cases = {
        {{"plain", "", "42"}, "plain,,42\r\n"},
        {{"a,b", "a;b", "a\tb"}, "\"a,b\",\"a;b\",\"a\tb\"\r\n"},
        {{"say \"hi\"", "two\nlines", "cr\r\nlf"}, "\"say \"\"hi\"\"\",\"two\nlines\",\"cr\r\nlf\"\r\n"},
        {{" padded ", "é € 😀"}, "\" padded \",é € 😀\r\n"},
    };
    for (const auto& [fields, line] : cases) {
        std::string out;
        Append_Csv_Record(out, fields);
        EXPECT_EQ(out, line);
        // The round trip checks that the output splits back into the same fields when Read_Csv
        // detects the separator from it.
        const Csv_Document back = Read_Csv(out);
        ASSERT_EQ(back.records.size(), 1u) << line;
        EXPECT_EQ(back.records[0].fields, fields) << line;
    }
}

} // namespace
} // namespace cfr
