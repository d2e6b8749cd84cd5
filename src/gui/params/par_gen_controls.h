#pragma once
// The controls of the seven parameter panels, created from the core's control table, and the
// copying of values between them and the core's parameter data.

#include "core/params/par_gen_layout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <functional>
#include <vector>

namespace cfr::gui {

class Category_Panel;

class Par_Gen_Controls {
public:
    // Creates every control on the surface of its panel (panels in Par_Group order).
    explicit Par_Gen_Controls(const std::vector<Category_Panel*>& panels);

    QWidget* Control(int control) const { return widgets[static_cast<std::size_t>(control)]; }
    QWidget* Of_Element(int element) const { return Control(Par_Control_Of_Element(element)); }
    int Element_Of(const QObject* widget) const; // -1 when it is no element's control

    // Shows the values; no change or click signal is sent meanwhile.
    void Show_Values(const Par_Values& values);
    // Takes what every control shows now. A box that shows what it was given keeps the value it
    // was given, so a value the box cannot show exactly (CR LF in a certificate, bytes that are not
    // UTF-8) is written back unchanged; a list without a selection keeps its stored position.
    void Take_Values(Par_Values& values) const;

    void Apply_Layout(const Par_Layout& layout);
    // Captions, hints and the entries of the lists that come from the text table (their first
    // entry is selected).
    void Set_Texts(const std::function<QString(int)>& text);

private:
    std::vector<QWidget*> widgets; // one per Par_Controls() entry
    // Per element: the value given to its box by Show_Values and the text the box then showed.
    // Compared with the text it shows at OK, whatever typing, undo or redo happened between.
    std::vector<std::pair<std::string, QString>> given;
};

} // namespace cfr::gui
