#include "core/update/device_update.h"

#include "core/app/file_util.h"
#include "core/app/text_util.h"
#include "core/update/deployments.h"

namespace cfr {

std::string Updater_File(const Shared_State& state) {
    return Join_Path(state.Program_Dir, Updater_File_Name);
}

std::string Update_Job_File(const Shared_State& state) {
    return Join_Path(state.Program_Dir, Update_Job_File_Name);
}

std::string Missing_Firmware_File(const Shared_State& state, int option_index) {
    if (option_index == Configuration_Only) return {};
    const std::string firmware = Join_Path(state.Master_Dir, Firmware_File_Name);
    return File_Exists(firmware) ? std::string() : firmware;
}

namespace {

void Record_Deployment(const Shared_State& state, const Update_Choice& choice,
                       std::chrono::system_clock::time_point handed_at, Message_Box& messages) {
    if (state.Active_Project_Dir.empty()) return;
    Deployment_Input input;
    input.address = choice.ip_address;
    input.option_index = choice.option_index;
    input.read_back = choice.read_back;
    input.job_file = Update_Job_File(state);
    input.firmware_file = Join_Path(state.Master_Dir, Firmware_File_Name);
    input.time = handed_at;
    input.who = Current_Who();
    const Deployment_Write_Result recorded = Write_Deployment_Record(state.Active_Project_Dir, input);
    if (!recorded.ok) messages.Warning(state.Text(2001) + recorded.error);
}

} // namespace

Update_Outcome Run_Ethernet_Update(Shared_State& state, const Update_Choice& choice, Update_Ports& ports) {
    const Ping_Result ping = Send_Ping(choice.ip_address, ports.echo, ports.clock, ports.events);
    if (!ping.answered) {
        if (ping.ping_res == 2) {
            ports.messages.Warning(state.Text(1236));
            return Update_Outcome::Device_Not_Found;
        }
        ports.messages.Error(state.Text(1237));
        return Update_Outcome::Address_Unusable;
    }

    // Asked once the gateway answered and before anything is written or started.
    if (choice.ask_missing_firmware) {
        const std::string firmware = Missing_Firmware_File(state, choice.option_index);
        if (!firmware.empty() && !ports.messages.Question(Fill_Text(state.Text(3001), {firmware})))
            return Update_Outcome::Stopped_No_Firmware;
    }

    state.Device_IP_Address = choice.ip_address;
    state.Update_Option_Index = choice.option_index;
    state.Update_Read_Back = choice.read_back;

    const Update_Job job{choice.ip_address, choice.option_index, choice.read_back,
                         state.Program_Dir, state.Master_Dir,    state.Active_Project_Dir};
    pugi::xml_document document;
    const Save_Result saved = Compile_XML_Parameter_New_Boot(job, document);
    if (!saved.ok) {
        // An updater started now would work from an old job or none.
        ports.messages.Error(state.Text(27) + Update_Job_File(state) + " (" + saved.error + ")");
        return Update_Outcome::Job_Not_Saved;
    }

    const auto handed_at = std::chrono::system_clock::now();
    const std::string updater = Updater_File(state);
    Program_Run run =
        Start_Program(updater, "", false, ports.programs, ports.clock, ports.waiting, ports.updater_wait);
    if (run.status == Program_Status::Not_Started && Is_Windows_Program(updater)) {
        // The updater is a Windows program and this system does not run it by itself: wine does,
        // with the updater's path as its one argument, in the same current folder, with the same
        // wait; the updater finds its job file beside itself as before.
        const std::string wine = Find_On_Path("wine", Program_Search_Path());
        if (wine.empty()) {
            ports.messages.Error(state.Text(1238) + updater + "\n" + state.Text(1650));
            return Update_Outcome::Updater_Not_Started;
        }
        run = Run_Program(wine, {updater}, ports.programs, ports.clock, ports.waiting, ports.updater_wait);
    }
    if (run.status == Program_Status::Not_Started) {
        ports.messages.Error(state.Text(1238) + updater);
        return Update_Outcome::Updater_Not_Started;
    }
    // The update went to the updater: record what went to which gateway. The job file and the
    // updater's start above are not touched by it.
    Record_Deployment(state, choice, handed_at, ports.messages);
    switch (run.status) {
    case Program_Status::Not_Started:
        break;
    case Program_Status::Ended:
        return Update_Outcome::Updater_Ended;
    case Program_Status::Still_Running:
        break;
    }
    return Update_Outcome::Updater_Still_Running;
}

} // namespace cfr
