#pragma once
// ParGen.xml as the parameters window reads and writes it. The device image compiler reads the
// same file with defaults of its own and does not use this reader.

#include "core/app/file_util.h"
#include "core/app/xml_util.h"
#include "core/params/par_gen_elements.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace cfr {

inline constexpr const char* ParGen_Root = "Par_Gen";

struct Par_Read_Result {
    Par_Values values;
    Xml_Load_Status status = Xml_Load_Status::Missing;
    std::string error; // reason when the file exists but cannot be read or parsed
    // The file was read, but its first node is not the root element (a declaration or a comment
    // in front of it): every value is its default, and saving would replace the user's values.
    bool root_not_first = false;
};

// Why the values read are not the file's own (unreadable, not well-formed, first node not the
// root); empty when they are, or when there is no file. The window shows it before OK could
// replace the file.
std::string Read_Problem(const Par_Read_Result& read);
// True when the values read are the file's own or there is no file; otherwise OK asks before it
// replaces the file with what the window shows.
bool Par_File_Read_Whole(const Par_Read_Result& read);

// Missing, unreadable or not well-formed file: every window default (the status tells which).
// Otherwise each element on its own, falling back to its default when missing or unreadable.
Par_Read_Result Read_ParGen_File(const std::filesystem::path& path);
// The same from the file's bytes (Missing never results).
Par_Read_Result Read_ParGen_Text(std::string_view bytes);
Par_Values Read_ParGen_Document(const pugi::xml_document& document);

// The whole file: root Par_Gen, the version comment after it, all 103 elements in table order.
std::string ParGen_Document(const Par_Values& values);
Save_Result Save_ParGen_File(const std::filesystem::path& path, const Par_Values& values);

} // namespace cfr
