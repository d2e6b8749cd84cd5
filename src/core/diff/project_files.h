#pragma once
// The parts of a configuration each project file holds.

#include "core/app/project_file_names.h"
#include "core/diff/config_diff.h"

#include <span>

namespace cfr {

std::span<const Diff_Section> Project_File_Sections(int file);

} // namespace cfr
