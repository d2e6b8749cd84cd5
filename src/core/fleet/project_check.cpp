/*
 * Checks a configuration's three project files, read from a folder or held in memory, and gives
 * each a File_Check of Passed, Missing or Failed. Each file first goes through the check its table
 * editor runs. Only a file that passes that check is then checked for values the gateway cannot
 * use. The folder and in-memory paths share Check_ParGen_Read and Check_MQTT_Text, so both give
 * the same verdicts for the same bytes.
 */
#include "core/fleet/project_check.h"

#include "core/app/file_util.h"
#include "core/app/text_util.h"
#include "core/app/xml_util.h"
#include "core/params/par_gen_check.h"
#include "core/params/par_gen_file.h"
#include "core/tables/mqtt_tables.h"
#include "core/tables/opc_ua_list.h"

#include <algorithm>
#include <cstdint>

namespace cfr {
namespace {

// Any load status other than Unreadable is reported as XML that is not well-formed.
File_Check Load_Failure(const char* name, Xml_Load_Status status, const std::string& error) {
    return {name, Check_Status::Failed,
            (status == Xml_Load_Status::Unreadable ? "cannot be read (" : "not well-formed XML (") + error +
                ")"};
}

// The table editors' checks answer "OK", "missing" or the message their OK would show.
File_Check From_Answer(const char* name, const std::string& answer) {
    // Only the exact answers "OK" and "missing" map to a status of their own; any other text is
    // the failure message itself.
    if (answer == "OK") return {name, Check_Status::Passed, {}};
    if (answer == "missing") return {name, Check_Status::Missing, {}};
    return {name, Check_Status::Failed, answer};
}

std::string Wildcard_Problem(std::string_view what, std::string_view topic) {
    // A '#' or '+' anywhere in the topic counts, so "plant/+/state" and "a#b" both fail; a topic
    // without either gives an empty string, meaning no problem.
    if (topic.find_first_of("#+") == std::string_view::npos) return {};
    return std::string(what) + ": the topic " + std::string(topic) +
           " holds a wildcard (# or +): a broker disconnects a client that publishes there";
}

// What the window's OK lets pass but the gateway cannot use: a number its 16-bit field would
// cut to another number, a topic to publish to that holds a wildcard.
std::string Beyond_The_Window(const Par_Values& values) {
    // Each pair is the element read from ParGen and the label shown in the message.
    static constexpr std::pair<const char*, const char*> fields[] = {{"MQTT_Server_Port", "MQTT Server Port"},
                                                                     {"MQTT_Keep_Alive", "MQTT Keep Alive"}};
    for (const auto& [element, shown] : fields) {
        // As the compiler reads it: a text that is no number takes the compiler's default.
        const std::string& text = Par_Text(values, Find_Par(element));
        // A text that does not parse gives no value and is skipped, matching the compiler taking
        // its default.
        const std::optional<std::int32_t> value = Parse_Int(text);
        // The first field out of range is returned and the later checks are skipped. For example,
        // 70000 is reported as held as 4464 (70000 - 65536), and -1 as 65535.
        if (value && (*value < 0 || *value > 0xFFFF))
            return std::string(shown) + " " + std::to_string(*value) +
                   " does not fit the gateway's field (0 to 65535): the bank would hold " +
                   std::to_string(static_cast<std::uint16_t>(*value));
    }
    // The Will Topic is checked only when the trimmed flag is exactly "1".
    if (Trim(Par_Text(values, Par("MQTT_WillFlag"))) == "1")
        if (std::string problem =
                Wildcard_Problem("Will Topic", Par_Text(values, Par("MQTT_Will_Topic_Name")));
            !problem.empty())
            return problem;
    // The result is returned as it is, so an empty string means the connection topic is
    // acceptable.
    if (Trim(Par_Text(values, Par("MQTT_PublishTopicConnection"))) == "1")
        return Wildcard_Problem("Connection Topic", Par_Text(values, Par("MQTT_Connection_Topic_Name")));
    return {};
}

// The publish rules of an MQTT_Set_Topic.xml that its editor takes: a topic to publish to holds
// no wildcard. Subscribe topics may.
std::string Publish_Wildcards(std::string_view bytes) {
    pugi::xml_document document;
    // Text that does not load yields no problem here. The caller runs this only after the editor's
    // check has passed.
    if (Load_Xml_Text(bytes, document).status != Xml_Load_Status::Ok) return {};
    int rule = 0;
    for (const pugi::xml_node row :
         First_Node(document).child(MQTT_Def(MQTT_List::Publish).element).children("row")) {
        const std::string topic = Trim(row.attribute("Topic").value());
        // Rules are numbered from 1. An empty topic ends the list, and rows past MQTT_Max_Rules
        // are not checked; a third row holding "x/#" gives "publish rule 3: …".
        if (topic.empty() || ++rule > MQTT_Max_Rules) break;
        if (std::string problem = Wildcard_Problem("publish rule " + std::to_string(rule), topic);
            !problem.empty())
            return problem;
    }
    return {};
}

File_Check Check_MQTT_Text(std::string_view bytes, const std::string& path, const Shared_State& state) {
    const char* name = Project_File_Names[2];
    File_Check check = From_Answer(name, Check_MQTT_Set_Topic_Text(bytes, path, state));
    // The wildcard rule is applied only after the editor's own check passes, so a file failing
    // both shows the editor's message.
    if (check.status == Check_Status::Passed)
        if (std::string problem = Publish_Wildcards(bytes); !problem.empty())
            return {name, Check_Status::Failed, std::move(problem)};
    return check;
}

File_Check Check_MQTT_Path(const std::string& path, const Shared_State& state) {
    // A missing file goes to the editor's file check, so it is reported in that check's own words.
    if (!File_Exists(path)) return From_Answer(Project_File_Names[2], Check_MQTT_Set_Topic_File(path, state));
    std::string reason;
    const std::optional<std::string> bytes = Read_File(path, &reason);
    // The same happens for a file that exists but cannot be read.
    if (!bytes) return From_Answer(Project_File_Names[2], Check_MQTT_Set_Topic_File(path, state));
    return Check_MQTT_Text(*bytes, path, state);
}

File_Check Check_ParGen_Read(const Par_Read_Result& read, const Shared_State& state) {
    const char* name = Project_File_Names[0];
    if (read.status == Xml_Load_Status::Missing) return {name, Check_Status::Missing, {}};
    if (read.status != Xml_Load_Status::Ok) return Load_Failure(name, read.status, read.error);
    // With the root not first, every value is read as its default, so the checks below would judge
    // defaults.
    if (read.root_not_first)
        return {name, Check_Status::Failed,
                std::string(Root_Not_First_Reason) + ": every value is read as its default"};
    const int error = Controllo_Dati(read.values);
    // A nonzero code from Controllo_Dati is turned into the text the window would show.
    if (error != 0) return {name, Check_Status::Failed, state.Text(error)};
    if (std::string beyond = Beyond_The_Window(read.values); !beyond.empty())
        return {name, Check_Status::Failed, std::move(beyond)};
    return {name, Check_Status::Passed, {}};
}

} // namespace

std::vector<File_Check> Check_Project_Folder(const std::string& folder, const Shared_State& state) {
    return {
        Check_ParGen_Read(Read_ParGen_File(Join_Path(folder, Project_File_Names[0])), state),
        From_Answer(Project_File_Names[1],
                    Check_OPC_UA_Server_File(Join_Path(folder, Project_File_Names[1]), state)),
        Check_MQTT_Path(Join_Path(folder, Project_File_Names[2]), state),
    };
}

File_Check Check_Project_Text(Project_File_Id file, const std::optional<std::string>& text,
                              const std::string& folder, const Shared_State& state) {
    // The enum's value indexes Project_File_Names, so both must keep the same order.
    const auto index = static_cast<std::size_t>(file);
    const char* name = Project_File_Names[index];
    if (!text) return {name, Check_Status::Missing, {}};
    switch (file) {
    case Project_File_Id::ParGen:
        return Check_ParGen_Read(Read_ParGen_Text(*text), state);
    case Project_File_Id::OPC_UA_Server:
        return From_Answer(name, Check_OPC_UA_Server_Text(*text, Join_Path(folder, name), state));
    case Project_File_Id::MQTT_Set_Topic:
        return Check_MQTT_Text(*text, Join_Path(folder, name), state);
    }
    // Reached only for a value outside the enum's three cases.
    return {name, Check_Status::Missing, {}};
}

std::vector<File_Check> Check_Project_Texts(const Project_Texts& texts, const std::string& folder,
                                            const Shared_State& state) {
    std::vector<File_Check> checks;
    // Casting i to Project_File_Id relies on Project_File_Count matching the enum's members.
    for (int i = 0; i < Project_File_Count; ++i)
        checks.push_back(Check_Project_Text(static_cast<Project_File_Id>(i),
                                            texts[static_cast<std::size_t>(i)], folder, state));
    return checks;
}

bool Project_Passes(const std::vector<File_Check>& checks) {
    // Only Failed fails the project; a Missing file still passes.
    return std::none_of(checks.begin(), checks.end(),
                        [](const File_Check& check) { return check.status == Check_Status::Failed; });
}

} // namespace cfr
