#pragma once

#include "core/fleet/fleet.h"
#include "core/fleet/fleet_job.h"
#include "core/fleet/fleet_sheet.h"
#include "gui/widgets/base_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTableWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace cfr::gui {

class Rule_Grid;
class TFTwin;

// The Fleet window: the fleet table of the open configuration as a sheet (line 1 the column
// names, then one line per device), the state of each device, and Check, Compile, Update and
// Run on Desk for the whole fleet. The fleet's job (core) runs on a thread of its own, so the
// window stays responsive while compiles and updaters run; the window only shows its events. Stop
// ends it after the device in hand and ends the wait for its updater. Not modal: the main window
// stays usable beside it.
class TFFleet : public Base_Dialog {
    Q_OBJECT
public:
    TFFleet(Gui_Context& context, QWidget* parent);
    ~TFFleet() override;
    void Set_Lang() override;
    void FormShow() override;

    void Btn_SaveClick();
    void Btn_ImportClick();
    void Btn_ExportClick();
    void Btn_CheckClick();
    void Btn_CompileClick();
    void Btn_UpdateClick();
    void Btn_Run_On_DeskClick();
    void Btn_StopClick();
    bool Busy() const { return busy; }
    bool Updating() const { return busy && updating; }
    // True when the window may close: not busy, or the user agreed to stop after the device in
    // hand; then, with changes not saved, the user agreed to discard them.
    bool Ask_To_Close();

    // The sheet as it is now in the grid.
    Fleet_Sheet Sheet() const;
    // False when the sheet cannot show it all (too many lines or columns).
    bool Show_Sheet(const Fleet_Sheet& sheet);

    QLabel* L_Sheet;
    Rule_Grid* ASG_Fleet;
    QTableWidget* SG_Status;
    QLabel* L_Update_Option;
    QComboBox* CB_Update_Options;
    QCheckBox* CB_Update_Option_Read_Back;
    QProgressBar* PB_Overall;
    QPlainTextEdit* M_Log;
    Button_Band* P_Button;
    Picture_Button* Btn_Save;
    Picture_Button* Btn_Import;
    Picture_Button* Btn_Export;
    Picture_Button* Btn_Check;
    Picture_Button* Btn_Compile;
    Picture_Button* Btn_Update;
    Picture_Button* Btn_Run_On_Desk;
    Picture_Button* Btn_Stop;
    Picture_Button* Btn_Close;
    TFTwin* F_Twin;

    // The columns of the status list.
    enum Status_Col {
        Col_Device,
        Col_Address,
        Col_Checked,
        Col_Compiled,
        Col_Answered,
        Col_Updated,
        Col_Progress
    };

public slots:
    void
    reject() override; // also the title bar's close: while busy it asks, then stops after the device in hand

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Ctrl+Tab and Ctrl+Shift+Tab leave the sheet and the device list, whose Tab moves between cells.
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    // What a job event leaves for the window's thread (the event's pointers die with it).
    struct Shown_Event {
        Fleet_Event event;
        std::vector<bool> device_ok; // Checked
        bool answered = false;       // Updated: the gateway answered
        bool compiled = false;       // Updated: handed to the update
    };
    void Show_Event(const Shown_Event& shown);
    // The job's end: its closing lines, the devices asked for and not done, the overall progress.
    void Show_End(const Fleet_Job_Result& result, bool update);
    // Starts `job` with `work` on the fleet's thread.
    // `rows` empty: every device. `start_text` names the count in the log.
    void Start_Job(std::vector<std::size_t> rows, std::function<Fleet_Job_Result(Fleet_Job&)> work,
                   bool update, int start_text);
    // The first show puts the window beside the main window, not over it.
    void Place_Beside_Main_Window();
    // The list's Updated column from the deployment records, as a window opened again shows it.
    void Show_Records(const Fleet& fleet);
    // The fleet of the grid's sheet; shows the problems and returns false when it cannot be used.
    bool Load_Sheet(Fleet& fleet);
    void Show_Devices(const Fleet& fleet);
    void Set_Status(std::size_t row, Status_Col col, const QString& text);
    void Set_Progress(std::size_t row, int percent);
    void Log(const QString& line);
    void Set_Busy(bool on);
    // The one way this window runs work off its thread: `work` on the fleet's thread, every
    // exception caught and reported as the job's failure; `done` then runs on the window's thread.
    void Run(std::function<void()> work, std::function<void()> done);
    // Queues `fn` to the window's thread.
    void Post(std::function<void()> fn);
    static QString Now();

    QWidget* P_Body;
    std::thread worker;
    std::shared_ptr<Fleet_Job> job; // the job in hand
    QPointer<QWidget> focus_before; // where the focus was when the job started
    bool busy = false;
    bool updating = false;  // the work in hand is an update
    bool file_whole = true; // the sheet shows all that Fleet.csv held when it was read
    bool placed = false;    // the window has had its first place
};

} // namespace cfr::gui
