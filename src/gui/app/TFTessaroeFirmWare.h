#pragma once
// The main window: the numbered steps of the configuration workflow and the owner of the
// process-wide start-up, language switch and settings save.

#include "core/app/clock.h"
#include "core/options/update_check_timer.h"
#include "core/options/version_check.h"
#include "gui/widgets/bands.h"
#include "gui/widgets/gui_context.h"

#include <QLabel>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <utility>
#include <vector>

namespace cfr {
class USaveBincc;
}

namespace cfr::gui {

class TFTessaroeFirmWare : public QWidget, public Main_Window_Port {
    Q_OBJECT
public:
    // Measuring texts loads the fonts, and the buttons' icons come from the icon theme: with
    // When_Exposed that waits until the window is first exposed (mapped), just before its first
    // paint, so that the window is on screen sooner. The program starts so; tests need neither.
    enum class Fit { At_Once, When_Exposed };
    explicit TFTessaroeFirmWare(Gui_Context& context, Fit Fit_Texts = Fit::At_Once);
    ~TFTessaroeFirmWare() override;

    // Program start, step 3: every dialog once, in this order, after the main window is complete.
    // Runs once; later calls do nothing.
    void Create_Dialogs();
    // The same, once the main window has been painted for the first time: the window is on screen
    // without waiting for the dialogs, which are made before any click reaches it (a step that
    // finds them missing makes them first).
    void Create_Dialogs_After_First_Paint();

    void Set_Lang();
    void Change_Language() override;
    void Btn_Click(QObject* Sender);
    void Create_New_Project();
    void Open_Project();
    void Update_Device();
    void Show_Fleet();
    void Save_Setting();
    void Timer_UpdateTimer();
    void LL_UpdateLinkClick(const QString& Link);
    void L_KelvorClick();
    // Enables Timer_Update exactly when both internet options are on.
    void Update_Timer_State() override;
    Http_Client* Version_Client() override { return HTTP1.get(); }

    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
    QLabel* L_Begin;
    QLabel* L_Name_Conf;
    QLabel* L_Name_Conf_L2;
    QLabel* L_Step[5];
    QLabel* LL_Update;
    QLabel* L_Kelvor;
    Picture_Button* Btn_Info;
    Picture_Button* Btn_Opz;
    Picture_Button* Btn_Close;
    Picture_Button* Btn_New;
    Picture_Button* Btn_Open;
    Picture_Button* Btn_Prm_Gen;
    Picture_Button* Btn_OPC_UA_Server_Access;
    Picture_Button* Btn_MQTT_Set_Topic;
    Picture_Button* Btn_CreateBin;
    Picture_Button* Btn_History;
    Picture_Button* Btn_Fleet; // beside the update step: many gateways from this configuration
    // Wakes Timer_UpdateTimer when Update_Check says a check is due.
    QTimer* Timer_Update;
    Update_Check_Timer Update_Check;
    // The version check's HTTP client; tests may put another one in its place.
    std::unique_ptr<Http_Client> HTTP1;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Set_Configuration_Labels();
    void Set_Update_Notice_Text(); // text 19 as a link to the download page
    // Labels sized to their texts, the notice placed, the buttons' icons set (once fit_pending is
    // false).
    void Fit_To_Texts();
    void Fit_Update_Notice();
    // Starts or stops Timer_Update as Update_Check stands now.
    void Follow_Update_Check();
    std::int64_t Now_Ms() { return (context.clock ? *context.clock : Own_Clock).Now_Ms(); }
    const std::string& T(int index) const { return context.state.Text(index); }

    Gui_Context& context;
    // The device image compiler, with its bank buffers, lives as long as the program.
    std::unique_ptr<USaveBincc> Device_Image;
    Steady_Clock Own_Clock; // when the context brings no clock
    bool dialogs_after_paint = false;
    bool fit_pending;
    std::vector<std::pair<Picture_Button*, QStyle::StandardPixmap>> button_icons;
};

} // namespace cfr::gui
