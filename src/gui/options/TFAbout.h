#pragma once

#include "gui/widgets/base_dialog.h"

#include <QLabel>

namespace cfr::gui {

// The about window: what this program is, its version and manual, and the maker's web address.
class TFAbout : public Base_Dialog {
    Q_OBJECT
public:
    TFAbout(Gui_Context& context, QWidget* parent);
    // Its texts are fixed: they do not follow the language.
    void Set_Lang() override;
    void Label4Click();

    QLabel* Image2;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label6;
    QLabel* Label9;
    QLabel* Label3;
    QLabel* Label10;
    QLabel* Label8;
    QLabel* Label12;
    QLabel* Label4;
    QPushButton* Btn_OK;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace cfr::gui
