#pragma once
// Comma-separated values as spreadsheets read and write them (RFC 4180): fields holding the
// separator, a quote or a line break are quoted, quotes inside them doubled.
//
// Reading accepts what spreadsheets in every region save: UTF-8 with or without byte-order mark,
// comma, semicolon or tab as separator (told by the first line), CR LF, LF or CR line ends.
// Writing gives UTF-8 with a byte-order mark, commas and CR LF, which spreadsheets open right.

#include <string>
#include <string_view>
#include <vector>

namespace cfr {

inline constexpr std::string_view Utf8_Bom = "\xEF\xBB\xBF";

// One record and the physical line it starts on (the first line of the file is line 1).
struct Csv_Record {
    int line = 1;
    std::vector<std::string> fields;
};

enum class Csv_Fault {
    Not_Utf8,         // a byte sequence that is not UTF-8 (the file was saved in a code page)
    Unclosed_Quote,   // a quoted field runs to the end of the file
    Text_After_Quote, // a quoted field goes on after its closing quote
};

struct Csv_Syntax_Error {
    int line = 1; // where the record starts (Not_Utf8: the line of the first bad byte)
    Csv_Fault fault;
};

struct Csv_Document {
    char separator = ',';
    std::vector<Csv_Record> records; // the header line is records[0] when the file is not empty
    std::vector<Csv_Syntax_Error> errors;
};

// The separator of a file from its first line: the one of comma, semicolon and tab found most
// often outside quotes; comma when none is.
char Detect_Csv_Separator(std::string_view bytes);

// The whole file. Every record is read even after an error, so that all of them can be reported.
Csv_Document Read_Csv(std::string_view bytes);

// One record with its line end (CR LF) appended to `out`.
void Append_Csv_Record(std::string& out, const std::vector<std::string>& fields, char separator = ',');

} // namespace cfr
