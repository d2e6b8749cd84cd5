#pragma once

#include "gui/widgets/base_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>

namespace cfr::gui {

// The desk twin of the open configuration: runs `cfr117-cli twin ... --json` as a child, shows the
// OPC UA endpoint (to copy), the broker, the live log, and stops the twin when closed.
class TFTwin : public Base_Dialog {
    Q_OBJECT
public:
    TFTwin(Gui_Context& context, QWidget* parent);
    ~TFTwin() override;
    void Set_Lang() override;
    void FormShow() override;
    void Btn_StartClick();
    void Btn_StopClick();
    bool Running() const { return twin->state() != QProcess::NotRunning; }

    bool Fleet_Twin = false; // the twins of every device of the fleet table
    QString Cli_Program; // what the window runs; empty: cfr117-cli beside the configurator (tests set a fake)

    QLabel* L_Broker;
    QRadioButton* RB_Configured_Broker;
    QRadioButton* RB_Typed_Broker;
    QLineEdit* E_Broker;
    QLabel* L_Endpoint;
    QLineEdit* E_Endpoint;
    QPushButton* Btn_Copy;
    QLabel* L_Broker_Used;
    QLabel* L_State;
    QPlainTextEdit* M_Log;
    Button_Band* P_Button;
    Picture_Button* Btn_Start;
    Picture_Button* Btn_Stop;
    Picture_Button* Btn_Close;

public slots:
    void reject() override; // closing stops the twin

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Read_Output();
    void Read_Errors();
    void Show_Line(const std::string& line);
    void Finished(int exit_code, QProcess::ExitStatus status);
    void Show_State();
    QString Program() const;

    QWidget* P_Body;
    QProcess* twin;
    QByteArray pending;        // the start of a line of standard output
    QByteArray pending_errors; // the same for standard error
    QString broker_used;
    int state_text = 1611;
};

} // namespace cfr::gui
