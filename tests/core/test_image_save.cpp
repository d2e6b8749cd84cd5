// Writing the bank files: all three together, into a bin folder that is recreated when missing.

#include "file_size_limit.h"
#include "image_test_support.h"

#include <gtest/gtest.h>

namespace cfr {
namespace {

namespace fs = std::filesystem;

// Lists the names directly inside folder, sorted so the result does not depend on directory order;
// an error opening the folder is caught in error and gives an empty list instead of an exception.
std::vector<std::string> Names_In(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Image_Save, Writes_The_Three_Banks_Into_A_Recreated_Bin_Folder) {
    test::Image_Project project(
        {.opc_ua = test::OPC_UA_Server({{{"Enable", "Y"}, {"Name", "A long variable name"}}})});
    USaveBincc compiler;
    ASSERT_TRUE(compiler.Compile_Device_Image(project.Files()).ok);
    ASSERT_TRUE(compiler.Save_Device_Image(project.Path()).ok);
    // Exactly the three bank files: no temporary file or other leftover may remain.
    EXPECT_EQ(Names_In(project.dir / "bin"),
              (std::vector<std::string>{"bank1.bin", "bank2.bin", "bank3.bin"}));
    for (int bank = 1; bank <= 3; ++bank) {
        const auto bytes = compiler.Bank(bank);
        // Each file holds exactly the compiled bytes of its bank.
        EXPECT_EQ(test::Read_Text(project.Bank_Path(bank)), std::string(bytes.begin(), bytes.end())) << bank;
    }

    // A shorter image replaces the longer file whole.
    test::Write_Text(project.dir / "OPC_UA_Server.xml", test::OPC_UA_Server({}));
    // With no OPC UA variables, bank 2 shrinks to the 17 bytes of the empty project.
    ASSERT_TRUE(compiler.Compile_Device_Image(project.Files()).ok);
    ASSERT_TRUE(compiler.Save_Device_Image(project.Path()).ok);
    // A size of 17 shows that the longer old file was replaced, not partly overwritten.
    EXPECT_EQ(fs::file_size(project.Bank_Path(2)), 17u);
}

TEST(Image_Save, A_Failed_Write_Replaces_No_File_And_Names_The_File) {
    // Enough variables with long names that bank 2 is larger than bank 1.
    std::vector<test::Attributes> rows;
    // 150 long names make bank 2 larger than bank 1, which the size limit below relies on.
    for (int i = 0; i < 150; ++i)
        rows.push_back(
            {{"Enable", "Y"}, {"Name", "Variable_With_A_Long_Name_" + std::to_string(i)}, {"Type", "Int16"}});
    test::Image_Project project({.opc_ua = test::OPC_UA_Server(rows)});
    USaveBincc compiler;
    ASSERT_TRUE(compiler.Compile_Device_Image(project.Files()).ok);
    ASSERT_TRUE(compiler.Save_Device_Image(project.Path()).ok);
    const auto bank1_size = fs::file_size(project.Bank_Path(1));
    // Bank 1 fits under a limit of its own size, but bank 2 does not.
    ASSERT_GT(fs::file_size(project.Bank_Path(2)), bank1_size);
    // Marks every file with "old", so any replacement would show.
    for (int bank = 1; bank <= 3; ++bank) test::Write_Text(project.Bank_Path(bank), "old");

    // bank2.bin's temporary file cannot be written: bank 1 was written, but nothing is renamed,
    // and no temporary file is left.
    const Multi_Save_Result failed = [&] {
        // The limit lasts only for this lambda's call, so the reads and checks below run without
        // it.
        const test::File_Size_Limit full(bank1_size);
        return compiler.Save_Device_Image(project.Path());
    }();
    EXPECT_FALSE(failed.ok);
    // The failure names the final bank file.
    EXPECT_EQ(failed.failed_path, project.Bank_Path(2));
    for (int bank = 1; bank <= 3; ++bank) EXPECT_EQ(test::Read_Text(project.Bank_Path(bank)), "old") << bank;
    EXPECT_EQ(Names_In(project.dir / "bin"),
              (std::vector<std::string>{"bank1.bin", "bank2.bin", "bank3.bin"}));

    // A file where the bin folder should be.
    fs::remove_all(project.dir / "bin");
    // A plain file named bin stands where the folder should be.
    test::Write_Text(project.dir / "bin", "not a folder");
    const Multi_Save_Result no_folder = compiler.Save_Device_Image(project.Path());
    EXPECT_FALSE(no_folder.ok);
    // The failure names the bin path itself.
    EXPECT_EQ(no_folder.failed_path, project.dir / "bin");
}

// Save fails before any compile and again after a failed one, and the bin folder is never created.
TEST(Image_Save, Nothing_Is_Written_Without_A_Successful_Compile) {
    // The unterminated "<broken" MQTT file makes the compile fail.
    test::Image_Project project({.mqtt = "<broken"});
    USaveBincc compiler;
    EXPECT_FALSE(compiler.Save_Device_Image(project.Path()).ok);
    EXPECT_FALSE(compiler.Compile_Device_Image(project.Files()).ok);
    EXPECT_FALSE(compiler.Save_Device_Image(project.Path()).ok);
    EXPECT_FALSE(fs::exists(project.dir / "bin"));
}

} // namespace
} // namespace cfr
