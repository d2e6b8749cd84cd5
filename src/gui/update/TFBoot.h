#pragma once

#include "core/update/deployments.h"
#include "gui/widgets/base_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <array>

namespace cfr::gui {

class TFUpdate_Progress;
class TFTwin;
class TFChanges;

// Update dialog (Ethernet mode): the gateway's address, what to load, read back; the update button
// checks that the gateway answers, writes the updater's job and runs the updater.
class TFBoot : public Base_Dialog {
    Q_OBJECT
public:
    TFBoot(Gui_Context& context, QWidget* parent);
    void Set_Lang() override;
    void FormShow() override;
    void Btn_UpdateClick();

    int Form_Type = 1; // the Ethernet mode, the only one of this model

    QWidget* P_IP_Address;
    QLabel* L_IP_Address;
    QLineEdit* E_IP1;
    QLineEdit* E_IP2;
    QLineEdit* E_IP3;
    QLineEdit* E_IP4;
    QWidget* P_Options;
    QLabel* L_Update_Option;
    QComboBox* CB_Update_Options;
    QCheckBox* CB_Update_Option_Read_Back;
    Button_Band* P_Button;
    Picture_Button* Btn_Cancel;
    Picture_Button* Btn_Update;
    Picture_Button* Btn_Run_On_Desk;
    TFUpdate_Progress* F_Update_Progress;
    TFTwin* F_Twin;
    void Btn_Run_On_DeskClick();
    // How many changes the update brings to this address since its last update from here.
    QWidget* P_Changes;
    QLabel* L_Update_Changes;
    Picture_Button* Btn_Update_Changes;
    TFChanges* F_Changes;
    void Btn_Update_ChangesClick();

public slots:
    void reject() override; // refused while a check or an update runs

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::array<QLineEdit*, 4> E_IP() const { return {E_IP1, E_IP2, E_IP3, E_IP4}; }
    QString IP_Address_Text() const;
    void Enter_Box(QLineEdit* box);
    void Set_Busy(bool on);
    void Count_Changes();
    void Show_Change_Count();
    bool busy = false;
    Update_Changes changes;
};

} // namespace cfr::gui
