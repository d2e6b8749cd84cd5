// An editor's view of its file: what counts as a change made on disk since the window showed it.

#include "core/app/shown_file.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

using namespace cfr;
using namespace cfr::test;

namespace {

// One row of the table below; changed is what Changed_Since_Shown must answer for that pair of
// disk states.
struct Disk_Case {
    const char* name;
    std::optional<std::string> shown; // the file when the window showed it (none: missing)
    std::optional<std::string> now;   // the file at OK
    bool changed;
};

const Disk_Case Disk_Cases[] = {
    {"same bytes", "<Par_Gen/>", "<Par_Gen/>", false},
    {"still missing", std::nullopt, std::nullopt, false},
    {"other bytes", "<Par_Gen><A>1</A></Par_Gen>", "<Par_Gen><A>2</A></Par_Gen>", true},
    {"one byte more", "<Par_Gen/>", "<Par_Gen/>\n", true},
    {"emptied", "<Par_Gen/>", "", true},
    {"removed", "<Par_Gen/>", std::nullopt, true},
    {"created", std::nullopt, "<Par_Gen/>", true},
};

// Removing first makes an empty optional mean no file at all, and makes every write start from
// nothing.
void Put(const std::filesystem::path& path, const std::optional<std::string>& bytes) {
    std::filesystem::remove(path);
    if (bytes) Write_Text(path, *bytes);
}

} // namespace

TEST(Shown_File, NoticesEveryChangeOnDiskAndOnlyThose) {
    for (const Disk_Case& c : Disk_Cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per case, so no file left by one case reaches the next.
        Temp_Dir dir;
        const std::filesystem::path file = dir / "ParGen.xml";
        Put(file, c.shown);
        const Shown_File shown = Take_Shown_File(file);
        EXPECT_EQ(shown.existed, c.shown.has_value());
        Put(file, c.now);
        EXPECT_EQ(Changed_Since_Shown(shown, file), c.changed);
    }
}

// The comparison is with the bytes taken when the file was shown, not with the last state seen, so
// writing the shown bytes back counts as no change.
TEST(Shown_File, ChangedBackIsNoChange) {
    Temp_Dir dir;
    const std::filesystem::path file = dir / "ParGen.xml";
    Write_Text(file, "<Par_Gen/>");
    const Shown_File shown = Take_Shown_File(file);
    Write_Text(file, "<Par_Gen><A/></Par_Gen>");
    EXPECT_TRUE(Changed_Since_Shown(shown, file));
    Write_Text(file, "<Par_Gen/>");
    EXPECT_FALSE(Changed_Since_Shown(shown, file));
}
