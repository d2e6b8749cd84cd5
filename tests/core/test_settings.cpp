/*
 * Tests reading and saving the program's settings file, Tessaro.xml in the program folder:
 * Read_Settings fills a Shared_State from it, Save_Setting writes it through a temporary file, and
 * Settings_Document and Read_Settings_Text turn a state into text and text into a state. Each test
 * works in its own temporary folder set as Program_Dir, so reads and saves touch only that folder.
 * The tests hold that each value falls back to its default on its own, that flags are exact, and
 * that the written text is one fixed line.
 */
#include "core/app/settings.h"
#include "file_size_limit.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace cfr {
namespace {

class Settings_Test : public ::testing::Test {
protected:
    // Program_Dir is where Read_Settings and Save_Setting find the file, so it must be set before
    // any read or save; the tests then reach the same file as dir / "Tessaro.xml".
    void SetUp() override { state.Program_Dir = dir.str(); }
    void Write(const std::string& bytes) { test::Write_Text(dir / "Tessaro.xml", bytes); }
    test::Temp_Dir dir;
    Shared_State state;
};

// The values a read must give when the file offers nothing usable for them.
void Expect_Defaults(const Shared_State& state) {
    EXPECT_EQ(state.Active_Project_Name, "");
    EXPECT_EQ(state.Device_IP_Address, "192.168.2.205");
    EXPECT_EQ(state.Language_Name, "English");
    EXPECT_FALSE(state.Enable_Internet);
    EXPECT_FALSE(state.Enable_Update);
    EXPECT_FALSE(state.Enable_Jump_Field_Tables);
    EXPECT_FALSE(state.Double_Click_Auto_Size);
}

TEST_F(Settings_Test, Missing_Or_Broken_File_Gives_Every_Default) {
    // These are set first so the check proves a read overwrites every field instead of leaving
    // what was there when the file is missing.
    state.Active_Project_Name = "old";
    state.Enable_Update = true;
    Read_Settings(state);
    Expect_Defaults(state);
    for (const char* broken : {"", "not xml at all", "<Conf_Settings><lastproj>", "\x00\x01\x02"}) {
        Write(broken);
        // Set again before each read, so each broken file must bring the default back by itself.
        state.Language_Name = "Deutsch";
        Read_Settings(state);
        Expect_Defaults(state);
    }
}

TEST_F(Settings_Test, Each_Value_Falls_Back_On_Its_Own) {
    Write("<Conf_Settings><lastlang><language>Deutsch</language></lastlang></Conf_Settings>");
    Read_Settings(state);
    EXPECT_EQ(state.Language_Name, "Deutsch");
    EXPECT_EQ(state.Device_IP_Address, "192.168.2.205");
    EXPECT_EQ(state.Active_Project_Name, "");
    EXPECT_FALSE(state.Enable_Internet);

    // The root element here is not Conf_Settings and the flag is still read, while a projectname
    // holding an element instead of plain text gives empty; Enable_Update is absent from this
    // file, so it reads as false again.
    Write("<X><lastinternet><enable_internet>1</enable_internet></lastinternet>"
          "<lastproj><projectname><b>bold</b></projectname></lastproj></X>");
    Read_Settings(state);
    EXPECT_TRUE(state.Enable_Internet);
    EXPECT_FALSE(state.Enable_Update);
    EXPECT_EQ(state.Active_Project_Name, ""); // not plain text
}

TEST_F(Settings_Test, Flags_Are_True_Only_For_Exactly_One) {
    // Only the exact text 1 is true: no trimming, no words, no leading zero, and an empty element
    // is false.
    for (const auto& [text, expected] : std::vector<std::pair<std::string, bool>>{
             {"1", true}, {"0", false}, {"true", false}, {" 1", false}, {"01", false}, {"", false}}) {
        Write("<Conf_Settings><lastinternet><enable_update>" + text +
              "</enable_update></lastinternet></Conf_Settings>");
        Read_Settings(state);
        EXPECT_EQ(state.Enable_Update, expected) << '"' << text << '"';
    }
}

TEST_F(Settings_Test, Values_Are_Taken_As_They_Stand) {
    // A declaration and a comment before the root are passed over; the project name keeps its edge
    // spaces and the address is taken without any check.
    Write("<?xml version=\"1.0\"?><!-- written by hand --><Conf_Settings><lastproj><projectname> My Plant "
          "</projectname></lastproj><lastipadd><ipaddress>not an "
          "address</ipaddress></lastipadd></Conf_Settings>");
    Read_Settings(state);
    EXPECT_EQ(state.Active_Project_Name, " My Plant ");
    EXPECT_EQ(state.Device_IP_Address, "not an address");
}

TEST_F(Settings_Test, Writes_One_Line_In_Element_Order_And_Reads_It_Back) {
    state.Active_Project_Name = "Plant <1> & \xC3\xA9";
    state.Device_IP_Address = "10.0.0.7";
    state.Language_Name = "Deutsch";
    state.Enable_Internet = true;
    state.Double_Click_Auto_Size = true;
    ASSERT_TRUE(Save_Setting(state).ok);
    // The expected text has no declaration and no line breaks, writes <, > and & as entities,
    // passes the other bytes through unchanged, and writes every flag as 1 or 0, false ones
    // included.
    EXPECT_EQ(test::Read_Text(dir / "Tessaro.xml"),
              "<Conf_Settings><lastproj><projectname>Plant &lt;1&gt; &amp; \xC3\xA9</projectname></lastproj>"
              "<lastipadd><ipaddress>10.0.0.7</ipaddress></lastipadd><lastlang><language>Deutsch</language>"
              "</lastlang><lastinternet><enable_internet>1</enable_internet><enable_update>0</enable_update>"
              "<enable_jump_field_tables>0</enable_jump_field_tables><Double_Click_Auto_Size>1"
              "</Double_Click_Auto_Size></lastinternet></Conf_Settings>");
    Shared_State read;
    read.Program_Dir = dir.str();
    Read_Settings(read);
    EXPECT_EQ(read.Active_Project_Name, state.Active_Project_Name);
    EXPECT_EQ(read.Device_IP_Address, "10.0.0.7");
    EXPECT_EQ(read.Language_Name, "Deutsch");
    EXPECT_TRUE(read.Enable_Internet);
    EXPECT_FALSE(read.Enable_Update);
    EXPECT_TRUE(read.Double_Click_Auto_Size);
}

// The history's signing key is an element of its own, written only when a key is named, so that a
// file without one stays byte for byte what it was.
TEST_F(Settings_Test, The_Signing_Key_Is_Kept_Only_When_Named) {
    const std::string without = Settings_Document(state);
    EXPECT_EQ(without.find("signingkey"), std::string::npos);
    state.History_Signing_Key = "/home/anna/.ssh/id ed25519";
    const std::string with = Settings_Document(state);
    // The last 16 characters of the document are the closing tag </Conf_Settings>, so the keyed
    // document is the unkeyed one with the lasthistory element put just before that tag.
    EXPECT_EQ(with, without.substr(0, without.size() - 16) +
                        "<lasthistory><signingkey>/home/anna/.ssh/id ed25519</signingkey></lasthistory>"
                        "</Conf_Settings>");
    ASSERT_TRUE(Save_Setting(state).ok);
    Shared_State read;
    read.Program_Dir = dir.str();
    Read_Settings(read);
    EXPECT_EQ(read.History_Signing_Key, state.History_Signing_Key);
    // Reading text that lacks the element clears the key left by the read above.
    Read_Settings_Text(without, read);
    EXPECT_EQ(read.History_Signing_Key, "");
}

TEST_F(Settings_Test, A_Failed_Save_Reports_And_Keeps_The_Old_File) {
    Write("<Conf_Settings/>");
    // A file size limit makes the save fail in the middle of its temporary file, for root too.
    const Save_Result result = [&] {
        // The limit lives only inside the lambda, so it is lifted before the file is read back
        // below.
        const test::File_Size_Limit full(4);
        return Save_Setting(state);
    }();
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    // The save failed inside its temporary file, so the file must still hold exactly what was
    // written before.
    EXPECT_EQ(test::Read_Text(dir / "Tessaro.xml"), "<Conf_Settings/>");
}

} // namespace
} // namespace cfr
