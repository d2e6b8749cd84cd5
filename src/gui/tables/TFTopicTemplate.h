#pragma once

#include "gui/widgets/base_dialog.h"

#include <QPlainTextEdit>
#include <QSplitter>
#include <QTableWidget>

namespace cfr::gui {

// Topic template dialog: a multi-line editor for one template above the list of keywords.
// The caller puts the text into RE_TopicTemplate, shows the dialog modally and, on OK, takes the
// whole text back (line breaks included).
class TFTopicTemplate : public Base_Dialog {
    Q_OBJECT
public:
    TFTopicTemplate(Gui_Context& context, QWidget* parent);
    void Set_Lang() override;

    void FormShow() override;
    void Laod_Keywords();

    bool TopicTemplate = false; // the text being edited is a template

    QWidget* Panel1;
    QPlainTextEdit* RE_TopicTemplate;
    QSplitter* Splitter1;
    QWidget* P_Legend;
    QLabel* L_List_Keywords;
    QTableWidget* ASG_Keywords;
    Button_Band* P_Button;
    Picture_Button* Btn_OK;
    Picture_Button* Btn_Cancel;
};

} // namespace cfr::gui
