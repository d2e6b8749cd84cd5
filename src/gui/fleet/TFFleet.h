#pragma once

#include "core/fleet/fleet.h"
#include "core/fleet/fleet_sheet.h"
#include "gui/widgets/base_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTableWidget>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace cfr::gui {

class Rule_Grid;
class TFTwin;

// The Fleet window: the fleet table of the open configuration as a sheet (line 1 the column
// names, then one line per device), the state of each device, and Check, Compile, Update and
// Run on Desk for the whole fleet. The work runs on a thread of its own, so the window stays
// responsive while compiles and updaters run; Stop ends it after the device in hand.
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
    // hand; with changes not saved, Yes saves them first.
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

private:
    // The fleet of the grid's sheet; shows the problems and returns false when it cannot be used.
    bool Load_Sheet(Fleet& fleet);
    void Show_Devices(const Fleet& fleet);
    // The check's outcome: the Checked column, every problem and the count in the log.
    void Show_Check(const Fleet_Check& checked);
    void Set_Status(std::size_t row, Status_Col col, const QString& text);
    void Set_Progress(std::size_t row, int percent);
    void Log(const QString& line);
    void Set_Busy(bool on);
    // Runs `work` on the fleet's thread; `done` then runs on the window's thread.
    void Run(std::function<void()> work, std::function<void()> done);
    // Queues `fn` to the window's thread.
    void Post(std::function<void()> fn);
    static QString Now();

    QWidget* P_Body;
    std::thread worker;
    std::atomic<bool> stop{false};
    bool busy = false;
    bool updating = false;  // the work in hand is an update
    bool file_whole = true; // the sheet shows all that Fleet.csv held when it was read
};

} // namespace cfr::gui
