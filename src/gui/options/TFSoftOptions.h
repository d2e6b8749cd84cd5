/*
 * Declares the software options dialog: a Base_Dialog whose tab widget holds a language tab, a
 * connection options tab and a software settings tab, with OK and Cancel buttons. The language tab
 * keeps the language names in SL_Languages, a page number, and one picture label and one name
 * label for each slot, Languages_Per_Page of each.
 */
#pragma once

#include "core/options/language_pages.h"
#include "gui/widgets/base_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <string>
#include <vector>

namespace cfr::gui {

// Software options: language, connection and table options, and the manual version check.
class TFSoftOptions : public Base_Dialog {
    Q_OBJECT
public:
    TFSoftOptions(Gui_Context& context, QWidget* parent);
    void Set_Lang() override;

    void Create_Lang_List();
    void Update_Lang_Page(int Num_Page);
    void Btn_NextClick(QObject* Sender);
    void LangClick(int slot); // slot 1 to 6
    void CB_En_ConClick();
    void Update_CheckBox();
    void Btn_Check_UpdateClick();
    void LL_Check_UpdateLinkClick(const QString& Link);
    void Btn_OKClick();

    std::vector<std::string> SL_Languages;
    // The page number starts at 1, not 0.
    int Show_Page = 1;
    std::string Language_In_Use;

    QTabWidget* PC_Options;
    QWidget* TS_Language;
    QWidget* TS_Con_Options;
    QWidget* TS_Soft_Settings;
    QLabel* L_Sel_Lang;
    // Paired with L_L by index: one picture label and one name label for each slot of a page.
    QLabel* I_L[Languages_Per_Page];
    QLabel* L_L[Languages_Per_Page];
    QLabel* L_Page_Lang;
    Picture_Button* Btn_Prev;
    Picture_Button* Btn_Next;
    QCheckBox* CB_En_Con;
    QCheckBox* CB_Update;
    Picture_Button* Btn_Check_Update;
    QLabel* LL_Check_Update;
    QCheckBox* CB_Soft_Set_Jump_Table;
    QCheckBox* CB_DoubleClick_Auto_Size;
    QLabel* L_Signing_Key;
    QLineEdit* E_Signing_Key;
    Picture_Button* Btn_OK;
    Picture_Button* Btn_Cancel;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show_Flag(int slot, const std::string& language);
};

} // namespace cfr::gui
