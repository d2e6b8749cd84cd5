#include "params/par_gen_file.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

namespace cfr {
namespace {

struct Cli_Result {
    std::string out;
    int status = -1;
};

Cli_Result Run_Cli(const std::string& arguments) {
    Cli_Result result;
    FILE* pipe = ::popen((std::string(CFR117_CLI_PATH) + " " + arguments + " 2>/dev/null").c_str(), "r");
    if (!pipe) return result;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) result.out += buffer;
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TEST(Cli_Check, Reports_Each_Project_File_Like_Its_Editor) {
    test::Temp_Dir dir;
    const std::string project = "'" + dir.str() + "'";
    const std::filesystem::path file = dir / "ParGen.xml";

    Cli_Result result = Run_Cli("check " + project);
    EXPECT_EQ(result.out, "ParGen.xml: missing\n");
    EXPECT_EQ(result.status, 0);

    // What the window saves for a fresh configuration, before and after the poll time is set.
    Par_Values values = Par_Defaults();
    ASSERT_TRUE(Save_ParGen_File(file, values).ok);
    result = Run_Cli("check " + project);
    EXPECT_EQ(result.out, "ParGen.xml: Error NTP!! Poll Time must be between 0 and 10000000 seconds\n");
    EXPECT_EQ(result.status, 1);

    values[Par("NTP_Poll_Time")] = "0";
    ASSERT_TRUE(Save_ParGen_File(file, values).ok);
    result = Run_Cli("check " + project);
    EXPECT_EQ(result.out, "ParGen.xml: OK\n");
    EXPECT_EQ(result.status, 0);

    test::Write_Text(file, "<Par_Gen><NTP_Poll_Time>0</Par_Gen>");
    result = Run_Cli("check " + project);
    EXPECT_TRUE(result.out.starts_with("ParGen.xml: not well-formed XML (")) << result.out;
    EXPECT_EQ(result.status, 1);
}

TEST(Cli_Check, Usage_Errors) {
    test::Temp_Dir dir;
    EXPECT_EQ(Run_Cli("check").status, 2);
    EXPECT_EQ(Run_Cli("check '" + (dir / "absent").string() + "'").status, 2);
}

} // namespace
} // namespace cfr
