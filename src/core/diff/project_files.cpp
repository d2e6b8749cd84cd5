#include "core/diff/project_files.h"

namespace cfr {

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
