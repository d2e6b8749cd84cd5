#pragma once
// The PEM blocks of a pasted text, found line by line so that a problem can name its line. Lines
// end in LF, CR LF or CR; blanks around a line do not count. Text outside the blocks is ignored, as
// OpenSSL ignores it.

#include <string>
#include <string_view>
#include <vector>

namespace cfr {

struct Pem_Block {
    std::string label;             // what follows BEGIN: "CERTIFICATE", "ENCRYPTED PRIVATE KEY", ...
    int line = 0;                  // line of the BEGIN line, from 1
    std::string text;              // the block as OpenSSL reads it: BEGIN to END, trimmed lines ending in LF
    bool encrypted_header = false; // a traditional key's "Proc-Type: 4,ENCRYPTED"
};

enum class Pem_Fault {
    None,
    Unterminated, // a BEGIN without its END: `fault_line` is the BEGIN line
    Bad_Line,     // a line inside a block that is neither base64 nor a header
};

struct Pem_Scan {
    std::vector<Pem_Block> blocks; // every block before the fault
    Pem_Fault fault = Pem_Fault::None;
    int fault_line = 0;
    std::string fault_label; // the label of the block the fault is in
};

Pem_Scan Scan_Pem(std::string_view text);

} // namespace cfr
