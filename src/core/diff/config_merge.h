#pragma once
// Three-way merge of one project file by meaning, for git's merge driver: the parameters by
// element, the OPC UA variables by name and the MQTT rules by topic and position, matched between
// the common ancestor and each side as the comparison matches them. Changes to different items
// merge; an item changed on both sides differently is a conflict. The merged file is made by the
// editors' own writers, so its bytes are what the editor would save.

#include <string>
#include <string_view>
#include <vector>

namespace cfr {

struct File_Merge {
    bool ok = false;                    // merged without conflict: `bytes` is the result
    bool same_as_ours = false;          // nothing came from the other side: keep OURS as it is
    std::string bytes;                  // the merged file (ok and not same_as_ours)
    std::vector<std::string> conflicts; // one line per item changed on both sides differently
    std::string error;                  // a side cannot be read, or the sides are different files
};

// `base` empty: no common ancestor (the file was added on both sides). The kind of file is taken
// from the sides' root elements.
File_Merge Merge_Project_File(std::string_view base, std::string_view ours, std::string_view theirs);

} // namespace cfr
