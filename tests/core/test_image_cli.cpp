// cfr117-cli compile and inspect, run as an integrator runs them.

#include "image_test_support.h"

#include <gtest/gtest.h>

namespace cfr {
namespace {

namespace fs = std::filesystem;

using test::Run_Cli;
using test::Run_Result;

// Each argument list is wrong in count, option, path or command: compile with no folder, with two,
// or with one that does not exist; inspect likewise or with "--xml"; and an unknown command. Each
// must exit with 2 and print to stderr.
TEST(Image_Cli, Usage_Errors_Exit_With_2) {
    const test::Temp_Dir dir;
    const std::string missing = (dir / "missing").string();
    const std::vector<std::vector<std::string>> cases = {
        {"compile"}, {"compile", dir.str(), dir.str()}, {"compile", missing},
        {"inspect"}, {"inspect", dir.str(), "--xml"},   {"inspect", missing},
        {"unknown"},
    };
    for (const auto& args : cases) {
        const Run_Result run = Run_Cli(args);
        EXPECT_EQ(run.exit_code, 2) << ::testing::PrintToString(args);
        EXPECT_FALSE(run.err.empty()) << ::testing::PrintToString(args);
    }
    // A compile on a missing folder must not create it.
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST(Image_Cli, Compile_Then_Inspect) {
    test::Image_Project project(
        {.par_gen = test::Par_Gen({{"MQTT_Server_URL", "broker"}}),
         .opc_ua = test::OPC_UA_Server({{{"Enable", "Y"}, {"Name", "V"}}}),
         .mqtt = test::MQTT_Set_Topic({test::Publish_Row()}, {test::Subscribe_Row()})});
    const Run_Result compile = Run_Cli({"compile", project.Path()});
    ASSERT_EQ(compile.exit_code, 0) << compile.err;
    EXPECT_NE(compile.out.find("bank1.bin: 2048 bytes"), std::string::npos) << compile.out;

    // The same bytes as the compiler gives inside the configurator.
    USaveBincc compiler;
    ASSERT_TRUE(compiler.Compile_Device_Image(project.Files()).ok);
    for (int bank = 1; bank <= 3; ++bank) {
        const auto bytes = compiler.Bank(bank);
        EXPECT_EQ(test::Read_Text(project.Bank_Path(bank)), std::string(bytes.begin(), bytes.end())) << bank;
    }

    // Inspect accepts either the project folder or its bin folder and shows the broker address in
    // quotes.
    for (const std::string& dir : {project.Path(), (project.dir / "bin").string()}) {
        const Run_Result inspect = Run_Cli({"inspect", dir});
        EXPECT_EQ(inspect.exit_code, 0) << inspect.out;
        EXPECT_NE(inspect.out.find("Server_Address"), std::string::npos);
        EXPECT_NE(inspect.out.find("\"broker\""), std::string::npos);
    }
    const Run_Result json = Run_Cli({"inspect", project.Path(), "--json"});
    EXPECT_EQ(json.exit_code, 0);
    EXPECT_NE(json.out.find("\"consistent\": true"), std::string::npos);

    // One changed byte in bank 1: the checksum no longer matches.
    std::string bank1 = test::Read_Text(project.Bank_Path(1));
    // One byte of bank 1 is rewritten, so inspect must exit with 1 and report the checksum
    // mismatch.
    bank1[0x28] = 1;
    test::Write_Text(project.Bank_Path(1), bank1);
    const Run_Result damaged = Run_Cli({"inspect", project.Path()});
    EXPECT_EQ(damaged.exit_code, 1);
    EXPECT_NE(damaged.out.find("bank1.bin: checksum mismatch"), std::string::npos) << damaged.out;
}

TEST(Image_Cli, A_Compile_Error_Changes_No_File) {
    const std::string bad_topics = test::MQTT_Set_Topic({test::Publish_Row({{"QoS", ""}})}, {});

    // A project never compiled gets no bin folder at all.
    test::Image_Project fresh({.mqtt = bad_topics});
    const Run_Result first = Run_Cli({"compile", fresh.Path()});
    EXPECT_EQ(first.exit_code, 1);
    EXPECT_NE(first.err.find("MQTT_Set_Topic.xml: publish row 1: QoS is empty"), std::string::npos)
        << first.err;
    EXPECT_FALSE(fs::exists(fresh.dir / "bin"));

    // A project compiled before keeps its bank files byte for byte and date for date.
    test::Image_Project project({.mqtt = test::MQTT_Set_Topic({test::Publish_Row()}, {})});
    ASSERT_EQ(Run_Cli({"compile", project.Path()}).exit_code, 0);
    // Keeps the content and write time of each bank file so the failed compiles below can be
    // checked against them.
    std::string before[3];
    fs::file_time_type times[3];
    for (int bank = 1; bank <= 3; ++bank) {
        before[bank - 1] = test::Read_Text(project.Bank_Path(bank));
        times[bank - 1] = fs::last_write_time(project.Bank_Path(bank));
    }
    // Two failures in turn, a topic row with an empty QoS and a ParGen.xml cut off after its root
    // tag; neither may touch the banks.
    project.Write({.mqtt = bad_topics});
    EXPECT_EQ(Run_Cli({"compile", project.Path()}).exit_code, 1);
    project.Write({.par_gen = "<Par_Gen>"});
    const Run_Result broken = Run_Cli({"compile", project.Path()});
    EXPECT_EQ(broken.exit_code, 1);
    EXPECT_NE(broken.err.find("ParGen.xml: the file is not well-formed XML"), std::string::npos)
        << broken.err;
    for (int bank = 1; bank <= 3; ++bank) {
        EXPECT_EQ(test::Read_Text(project.Bank_Path(bank)), before[bank - 1]) << bank;
        EXPECT_EQ(fs::last_write_time(project.Bank_Path(bank)), times[bank - 1]) << bank;
    }
    // The bin folder must still hold exactly the three bank files, so a failed compile leaves no
    // extra file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(project.dir / "bin"), fs::directory_iterator()), 3);
}

} // namespace
} // namespace cfr
