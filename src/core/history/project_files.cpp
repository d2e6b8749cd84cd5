#include "history/project_files.h"

namespace cfr {

int Project_File_Of(std::string_view name) {
    // git hands a textconv driver a copy named like "Xy12ab_ParGen.xml": the end of the name counts.
    for (int i = 0; i < Project_File_Count; ++i)
        if (name.ends_with(Project_File_Names[i])) return i;
    return -1;
}

std::span<const Diff_Section> Project_File_Sections(int file) {
    static constexpr Diff_Section par_gen[] = {Diff_Section::Parameters};
    static constexpr Diff_Section opc_ua[] = {Diff_Section::Variables};
    static constexpr Diff_Section mqtt[] = {Diff_Section::Publish, Diff_Section::Subscribe};
    switch (file) {
    case 0:
        return par_gen;
    case 1:
        return opc_ua;
    case 2:
        return mqtt;
    default:
        return {};
    }
}

} // namespace cfr
