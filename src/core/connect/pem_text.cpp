/*
 * Splits pasted text into trimmed lines, then walks them to collect each BEGIN ... END block with
 * its label, its 1-based BEGIN line and a rebuilt text that OpenSSL can parse. Header lines before
 * the base64 data are kept apart from it and mark a traditional encrypted key. The first malformed
 * block ends the scan, and the result holds the blocks found before it plus the fault kind, line
 * and label.
 */
#include "core/connect/pem_text.h"

#include "core/app/text_util.h"

#include <algorithm>

namespace cfr {
namespace {

constexpr std::string_view Begin_Mark = "-----BEGIN ";
constexpr std::string_view End_Mark = "-----END ";
constexpr std::string_view Dashes = "-----";

std::vector<std::string> Split_Lines(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(Trim(line));
            line.clear();
            // A CR directly followed by LF counts as one line end, so CR LF text gets the same
            // line numbers as LF text.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line.push_back(c);
        }
    }
    // Text that ends without a line end still yields its last line.
    if (!line.empty()) lines.push_back(Trim(line));
    return lines;
}

// The label of a "-----BEGIN label-----" line; empty when the line is none.
std::string Begin_Label(std::string_view line) {
    // The line must be longer than both marks together, so "-----BEGIN -----" with no label is
    // refused, and it must end in five dashes.
    if (!Starts_With(line, Begin_Mark) || line.size() <= Begin_Mark.size() + Dashes.size() ||
        line.substr(line.size() - Dashes.size()) != Dashes)
        return {};
    return std::string(line.substr(Begin_Mark.size(), line.size() - Begin_Mark.size() - Dashes.size()));
}

bool Is_Base64(std::string_view line) {
    return std::all_of(line.begin(), line.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
               c == '/' || c == '=';
    });
}

} // namespace

Pem_Scan Scan_Pem(std::string_view text) {
    Pem_Scan scan;
    const std::vector<std::string> lines = Split_Lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string label = Begin_Label(lines[i]);
        if (label.empty()) continue;
        // Line numbers count from 1, hence i + 1.
        Pem_Block block{label, static_cast<int>(i) + 1, lines[i] + '\n', false};
        const std::string end_line = std::string(End_Mark) + label + std::string(Dashes);
        std::string headers;
        std::string data;
        bool ended = false;
        // The inner loop advances the shared index, so after an END line the outer loop resumes on
        // the line below it.
        for (++i; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            if (line == end_line) {
                ended = true;
                break;
            }
            if (Starts_With(line, Dashes)) break; // another block begins or a different one ends
            if (line.empty()) continue;
            // A line with a colon counts as a header only before any data; base64 holds no colons,
            // so after data such a line fails the base64 test instead.
            if (data.empty() && line.find(':') != std::string::npos) {
                // "Proc-Type: 4,ENCRYPTED" and "DEK-Info: ..." of a traditional encrypted key.
                if (Starts_With(line, "Proc-Type:") && line.find("ENCRYPTED") != std::string::npos)
                    block.encrypted_header = true;
                headers += line + '\n';
                continue;
            }
            if (!Is_Base64(line)) {
                scan.fault = Pem_Fault::Bad_Line;
                scan.fault_line = static_cast<int>(i) + 1;
                scan.fault_label = label;
                return scan;
            }
            data += line + '\n';
        }
        if (!ended) {
            scan.fault = Pem_Fault::Unterminated;
            scan.fault_line = block.line;
            scan.fault_label = label;
            return scan;
        }
        // OpenSSL wants the headers apart from the data by an empty line.
        if (!headers.empty()) block.text += headers + '\n';
        block.text += data + end_line + '\n';
        scan.blocks.push_back(std::move(block));
    }
    return scan;
}

} // namespace cfr
