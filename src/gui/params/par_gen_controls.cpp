#include "gui/params/par_gen_controls.h"

#include "core/app/text_util.h"
#include "gui/widgets/category_panel_group.h"
#include "gui/widgets/style.h"

#include <QSignalBlocker>
#include <QValidator>
#include <algorithm>

namespace cfr::gui {
namespace {

constexpr int Device_Name_Limit = 31;
// QLineEdit's own limit would cut long values from the file.
constexpr int No_Limit = 1 << 24;

// Limits what the user types or pastes, in UTF-16 code units, while a longer text set by the program
// (from the file) stays whole; such a text can be shortened but not lengthened.
class Typing_Limit : public QValidator {
public:
    Typing_Limit(QLineEdit* edit, int limit_) : QValidator(edit), limit(limit_) {
        // The edit already holds the new text while it is validated, so the text before the change
        // is tracked here.
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { before = text; });
    }
    // Too long a change (a paste) is cut at the limit, as an edit box with a length limit does: of
    // the text just inserted, which ends at the cursor, only what fits stays.
    State validate(QString& input, int& cursor) const override {
        const qsizetype allowed = std::max<qsizetype>(limit, before.size());
        qsizetype excess = input.size() - allowed;
        if (excess <= 0) return Acceptable;
        if (excess > cursor) return Invalid;
        // Never keep half of a character outside the basic plane.
        if (cursor - excess > 0 && input[cursor - excess - 1].isHighSurrogate() && excess < cursor) ++excess;
        input.remove(cursor - excess, excess);
        cursor -= static_cast<int>(excess);
        // Nothing of the change fits: refused as a whole, which keeps the box's undo steps.
        return input == before ? Invalid : Acceptable;
    }

private:
    int limit;
    QString before;
};

QWidget* Create(const Par_Control& control, QWidget* parent) {
    QWidget* widget = nullptr;
    switch (control.kind) {
    case Par_Control_Kind::Label:
        widget = new QLabel(parent);
        break;
    case Par_Control_Kind::Dot:
        widget = new QLabel(QStringLiteral("."), parent);
        break;
    case Par_Control_Kind::Edit:
    case Par_Control_Kind::Octet: {
        auto* edit = new QLineEdit(parent);
        edit->setMaxLength(No_Limit);
        if (control.element == Par("Eth_Conn_Device_Name"))
            edit->setValidator(new Typing_Limit(edit, Device_Name_Limit));
        widget = edit;
        break;
    }
    case Par_Control_Kind::Multi_Line: {
        // One line high; pasted certificates keep their line breaks.
        auto* box = new QPlainTextEdit(parent);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->setTabChangesFocus(true);
        box->document()->setDocumentMargin(1);
        widget = box;
        break;
    }
    case Par_Control_Kind::Check:
        widget = new QCheckBox(parent);
        break;
    case Par_Control_Kind::Drop_Down: {
        auto* list = new QComboBox(parent);
        if (const Par_Item_List* entries = Par_Item_List_Of(control.element);
            entries && entries->first_text < 0)
            for (int k = 0; k < entries->count; ++k)
                list->addItem(QString::number(entries->first_number + k));
        widget = list;
        break;
    }
    }
    widget->setObjectName(Q(control.name));
    widget->setGeometry(control.x, control.offset, control.width, control.height);
    return widget;
}

bool Is_Text_Box(Par_Box box) {
    return box == Par_Box::Edit || box == Par_Box::Octet || box == Par_Box::Multi_Line;
}

QString Shown_Text(const QWidget* widget, Par_Box box) {
    if (box == Par_Box::Multi_Line) return static_cast<const QPlainTextEdit*>(widget)->toPlainText();
    return static_cast<const QLineEdit*>(widget)->text();
}

} // namespace

Par_Gen_Controls::Par_Gen_Controls(const std::vector<Category_Panel*>& panels) {
    widgets.reserve(Par_Controls().size());
    for (const Par_Control& control : Par_Controls())
        widgets.push_back(Create(control, panels.at(static_cast<std::size_t>(control.panel))->Surface()));
}

int Par_Gen_Controls::Element_Of(const QObject* widget) const {
    for (std::size_t c = 0; c < widgets.size(); ++c)
        if (widgets[c] == widget) return Par_Controls()[c].element;
    return -1;
}

void Par_Gen_Controls::Show_Values(const Par_Values& values) {
    given.assign(static_cast<std::size_t>(Par_Count), {});
    for (int element = 0; element < Par_Count; ++element) {
        QWidget* widget = Of_Element(element);
        const std::string& value = Par_Text(values, element);
        // Edit boxes keep their signals: nothing relayouts on them, and the device name's typing
        // limit follows their text.
        const QSignalBlocker blocker(Par_Elements[element].box == Par_Box::Edit ? nullptr : widget);
        switch (Par_Elements[element].box) {
        case Par_Box::Edit:
        case Par_Box::Octet: {
            auto* edit = static_cast<QLineEdit*>(widget);
            // A value from the file is shown whole, whatever a typing limit says.
            const QValidator* limit = edit->validator();
            edit->setValidator(nullptr);
            edit->setText(Q(value));
            edit->setValidator(limit);
            break;
        }
        case Par_Box::Multi_Line:
            static_cast<QPlainTextEdit*>(widget)->setPlainText(Q(value));
            break;
        case Par_Box::Check:
            static_cast<QCheckBox*>(widget)->setChecked(value == "1");
            break;
        case Par_Box::Drop_Down: {
            auto* list = static_cast<QComboBox*>(widget);
            const int position = To_Int(value, -1);
            // A position outside the list shows no selection.
            list->setCurrentIndex(position >= 0 && position < list->count() ? position : -1);
            break;
        }
        }
        if (Is_Text_Box(Par_Elements[element].box))
            given[static_cast<std::size_t>(element)] = {value, Shown_Text(widget, Par_Elements[element].box)};
    }
}

void Par_Gen_Controls::Take_Values(Par_Values& values) const {
    for (int element = 0; element < Par_Count; ++element) {
        const QWidget* widget = Of_Element(element);
        std::string& value = values[static_cast<std::size_t>(element)];
        const Par_Box box = Par_Elements[element].box;
        switch (box) {
        case Par_Box::Edit:
        case Par_Box::Octet:
        case Par_Box::Multi_Line: {
            // Before the first Show_Values the boxes are empty and the values stand.
            if (given.empty()) break;
            const auto& [given_value, given_text] = given[static_cast<std::size_t>(element)];
            const QString shown = Shown_Text(widget, box);
            value = shown == given_text ? given_value : S(shown);
            break;
        }
        case Par_Box::Check:
            value.assign(1, static_cast<const QCheckBox*>(widget)->isChecked() ? '1' : '0');
            break;
        case Par_Box::Drop_Down:
            if (const int position = static_cast<const QComboBox*>(widget)->currentIndex(); position >= 0)
                value = std::to_string(position);
            break;
        }
    }
}

void Par_Gen_Controls::Apply_Layout(const Par_Layout& layout) {
    for (std::size_t c = 0; c < widgets.size(); ++c) {
        QWidget* widget = widgets[c];
        const Par_Place& place = layout.controls[c];
        if (widget->y() != place.top) widget->move(widget->x(), place.top);
        if (widget->isEnabled() != place.enabled) widget->setEnabled(place.enabled);
        if (widget->isHidden() == place.visible) widget->setVisible(place.visible);
    }
}

void Par_Gen_Controls::Set_Texts(const std::function<QString(int)>& text) {
    for (std::size_t c = 0; c < widgets.size(); ++c) {
        const Par_Control& control = Par_Controls()[c];
        QWidget* widget = widgets[c];
        if (control.caption >= 0) {
            if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(text(control.caption));
            if (auto* check = qobject_cast<QCheckBox*>(widget)) check->setText(text(control.caption));
        }
        // A hint of blanks only (the Wi-Fi type's) shows no empty tooltip box.
        if (control.hint >= 0) {
            const QString hint = text(control.hint);
            widget->setToolTip(hint.trimmed().isEmpty() ? QString() : hint);
        }
    }
    for (const Par_Item_List& entries : Par_Item_Lists) {
        if (entries.first_text < 0) continue;
        auto* list = static_cast<QComboBox*>(Of_Element(entries.element));
        const QSignalBlocker blocker(list);
        list->clear();
        for (int k = 0; k < entries.count; ++k) list->addItem(text(entries.first_text + k));
        list->setCurrentIndex(0);
    }
}

} // namespace cfr::gui
