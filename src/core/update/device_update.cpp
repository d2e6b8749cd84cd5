/*
 * Runs the update after the button is pressed. It pings the gateway, may ask about a missing
 * firmware file, stores the choices in the shared state, writes the job file and starts the
 * updater, retrying through wine for a Windows program. Record_At_Start is passed as the wait
 * observer to the program start: it writes the deployment record when the wait begins and passes
 * each wait event on to ports.waiting. After the run, Complete adds the updater's fate to the
 * record, and any record error comes back in the report.
 */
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
    // This option sends no firmware, so there is nothing that can be missing.
    if (option_index == Configuration_Only) return {};
    const std::string firmware = Join_Path(state.Master_Dir, Firmware_File_Name);
    return File_Exists(firmware) ? std::string() : firmware;
}

namespace {

// Writes the deployment record when the updater has started (the job is handed over then) and
// passes the wait on to whoever shows it.
class Record_At_Start : public Wait_Observer {
public:
    Record_At_Start(const Shared_State& state_, const Update_Choice& choice_, const Update_Ports& ports_,
                    long long history_seq_, const std::string& history_sha_)
        : state(state_), choice(choice_), ports(ports_), history_seq(history_seq_),
          history_sha(history_sha_) {}
    // The record is written before the wait is passed on, so it exists before the window shows the
    // wait.
    void Wait_Begins() override {
        Write();
        if (ports.waiting) ports.waiting->Wait_Begins();
    }
    void Waiting(std::int64_t elapsed_ms) override {
        if (ports.waiting) ports.waiting->Waiting(elapsed_ms);
    }
    void Wait_Ends() override {
        if (ports.waiting) ports.waiting->Wait_Ends();
    }

    // Completes the record with what became of the updater.
    void Complete(const Program_Run& run) {
        // No record was written, either because there is no active project or because Write
        // failed. There is nothing to complete, and any error from Write stays as it was.
        if (!written) return;
        Deployment_State done = Deployment_State::Ended;
        std::optional<Program_Exit> exit;
        // Ended and Not_Started keep the updater's exit. Still_Running and a stopped wait carry no
        // exit status.
        switch (run.status) {
        case Program_Status::Not_Started:
        case Program_Status::Ended:
            exit = run.exit;
            break;
        case Program_Status::Still_Running:
            done = Deployment_State::Still_Running;
            break;
        case Program_Status::Wait_Stopped:
            // The ports decide what a stopped wait records: Wait_Stopped by default, or another
            // state such as Command_Ended.
            done = ports.stopped_state;
            break;
        }
        const Save_Result saved = Complete_Deployment_Record(*written, done, exit);
        if (!saved.ok) error = written->folder + ": " + saved.error;
    }

    std::optional<Deployment_Record> written;
    std::string error;

private:
    void Write() {
        // The same observer also goes to the wine run, so the guard on `written` keeps each update
        // to one record. Without an active project nothing is written and no error is set.
        if (state.Active_Project_Dir.empty() || written) return;
        Deployment_Input input;
        input.address = choice.ip_address;
        input.option_index = choice.option_index;
        input.read_back = choice.read_back;
        input.job_file = Update_Job_File(state);
        input.firmware_file = Join_Path(state.Master_Dir, Firmware_File_Name);
        input.time = std::chrono::system_clock::now();
        input.who = Current_Who();
        input.records_dir = ports.records_dir;
        input.history_seq = history_seq;
        input.history_sha = history_sha;
        Deployment_Write_Result recorded = Write_Deployment_Record(state.Active_Project_Dir, input);
        if (recorded.ok)
            written = std::move(recorded.record);
        else
            error = recorded.error;
    }

    const Shared_State& state;
    const Update_Choice& choice;
    const Update_Ports& ports;
    long long history_seq;
    std::string history_sha;
};

// An exit that is not ok() makes the update fail. The return after the switch covers values
// outside the enum.
Update_Outcome Outcome_Of(const Program_Run& run) {
    switch (run.status) {
    case Program_Status::Not_Started:
        return Update_Outcome::Updater_Not_Started;
    case Program_Status::Ended:
        return run.exit.ok() ? Update_Outcome::Updater_Ended : Update_Outcome::Updater_Failed;
    case Program_Status::Still_Running:
        return Update_Outcome::Updater_Still_Running;
    case Program_Status::Wait_Stopped:
        return Update_Outcome::Wait_Stopped;
    }
    return Update_Outcome::Updater_Not_Started;
}

} // namespace

Update_Outcome Run_Ethernet_Update(Shared_State& state, const Update_Choice& choice, Update_Ports& ports,
                                   Update_Report* report, long long history_seq,
                                   const std::string& history_sha) {
    Update_Report unused;
    // Without a caller's report, every write lands in a local and is dropped.
    Update_Report& told = report ? *report : unused;
    const Ping_Result ping = Send_Ping(choice.ip_address, ports.echo, ports.clock, ports.events);
    if (!ping.answered) {
        // An unanswered ping has ping_res 0 or 2. A value of 2 means the last request timed out or
        // got an empty reply, so the device is not there. A value of 0 means the client failed
        // before any wait finished, so the address itself is unusable.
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

    // The shared values change only after the gateway answered and the firmware question, if it
    // was asked, was accepted.
    state.Device_IP_Address = choice.ip_address;
    state.Update_Option_Index = choice.option_index;
    state.Update_Read_Back = choice.read_back;

    const Update_Job job{choice.ip_address, choice.option_index, choice.read_back,
                         state.Program_Dir, state.Master_Dir,    state.Active_Project_Dir};
    pugi::xml_document document;
    // The job must be saved before the updater starts, because the updater reads the job file
    // beside itself.
    const Save_Result saved = Compile_XML_Parameter_New_Boot(job, document);
    if (!saved.ok) {
        // An updater started now would work from an old job or none.
        ports.messages.Error(state.Text(27) + Update_Job_File(state) + " (" + saved.error + ")");
        return Update_Outcome::Job_Not_Saved;
    }

    // The record goes out with the job: the job file and the updater's start are not touched by it.
    Record_At_Start record(state, choice, ports, history_seq, history_sha);
    const std::string updater = Updater_File(state);
    Program_Run run =
        Start_Program(updater, "", false, ports.programs, ports.clock, &record, ports.updater_wait);
    // The wine retry happens only when the direct start failed and the updater is a Windows
    // program. It reuses the same record observer and the same wait.
    if (run.status == Program_Status::Not_Started && Is_Windows_Program(updater)) {
        // The updater is a Windows program and this system does not run it by itself: wine does,
        // with the updater's path as its one argument, in the same current folder, with the same
        // wait; the updater finds its job file beside itself as before.
        const std::string wine = Find_On_Path("wine", Program_Search_Path());
        if (wine.empty()) {
            ports.messages.Error(state.Text(1238) + updater + "\n" + state.Text(1650));
            return Update_Outcome::Updater_Not_Started;
        }
        run = Run_Program(wine, {updater}, ports.programs, ports.clock, &record, ports.updater_wait);
    }
    if (run.status == Program_Status::Not_Started) {
        ports.messages.Error(state.Text(1238) + updater);
        return Update_Outcome::Updater_Not_Started;
    }
    // The record is completed before the report is filled, so record_error also covers a failed
    // completion.
    record.Complete(run);
    told.exit = run.exit;
    if (record.written) told.record_folder = record.written->folder;
    told.record_error = record.error;
    // A record error is only a warning; the outcome still comes from the updater's run.
    if (!record.error.empty()) ports.messages.Warning(state.Text(2001) + record.error);
    return Outcome_Of(run);
}

} // namespace cfr
