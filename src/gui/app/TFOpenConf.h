#pragma once

#include "gui/widgets/base_dialog.h"

#include <QListWidget>

namespace cfr::gui {

// Open-configuration dialog: lists the configuration folders and remembers the chosen one.
class TFOpenConf : public Base_Dialog {
    Q_OBJECT
public:
    TFOpenConf(Gui_Context& context, QWidget* parent);
    void Set_Lang() override;

    std::string Name_Conf; // the chosen configuration; kept from one showing to the next

    QLabel* Label1;
    QListWidget* ListBox1;
    Button_Band* P_Button;
    Picture_Button* Btn_OK;
    Picture_Button* Btn_Cancel;

    void ListBox1Click();

protected:
    void FormShow() override;
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace cfr::gui
