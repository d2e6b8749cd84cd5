#pragma once
// Decoder of a device image: every named field of the three banks with its offset and value,
// every pointer followed to its text, and every inconsistency found on the way (checksum, bank 1
// size, pointers outside their bank or not at the start of a text, counts that do not fit).
// It shows an integrator what is about to go into a gateway, and checks the compiler in tests.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cfr {

struct Inspected_Field {
    std::uint32_t offset = 0;            // inside its bank
    std::string name;                    // "Port", "Connect_Data.ClientID", "Publish_Data[2].QoS", ...
    std::string shown;                   // the value as the text report shows it
    std::optional<std::int64_t> number;  // numbers; for a pointer the device address it holds
    std::optional<std::uint32_t> length; // the length a string reference declares
    std::optional<std::string> text;     // a text field, or the text a pointer leads to (UTF-8)
    bool table_pointer = false;          // the device address of a table: moves with the texts before it
};

struct Inspected_Bank {
    int number = 0;
    std::string file;
    bool present = false;
    std::size_t size = 0;
    std::uint32_t load_address = 0;
    std::vector<Inspected_Field> fields;
};

struct Inspection {
    std::string folder;
    std::array<Inspected_Bank, 3> banks;
    std::vector<std::string> problems; // one line each, starting with the bank file

    bool Consistent() const { return problems.empty(); }
    const Inspected_Field* Find(int bank, std::string_view name) const;
};

// The three bank files' bytes; an empty optional for a file that is missing.
Inspection Inspect_Banks(const std::array<std::optional<std::string>, 3>& banks);

// DIR is a project folder (its bin folder is read) or a bin folder.
Inspection Inspect_Image_Folder(const std::string& dir);

// Reports for people (long texts shortened) and for programs (JSON, texts whole).
std::string Inspection_Text(const Inspection& inspection);
std::string Inspection_Json(const Inspection& inspection);

} // namespace cfr
