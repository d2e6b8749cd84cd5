#pragma once
// Common frame of the configurator's dialogs: fixed client size, the window colour, the title
// band with the software code, and Set_Lang to apply the text table.

#include "app/gui_context.h"
#include "widgets/bands.h"

#include <QDialog>

namespace cfr::gui {

class Base_Dialog : public QDialog {
    Q_OBJECT
public:
    Base_Dialog(Gui_Context& context, QWidget* parent, const QString& class_name, int client_width,
                int client_height, bool fixed_size = true);
    virtual void Set_Lang() = 0;

protected:
    void resizeEvent(QResizeEvent* event) override;
    const std::string& T(int index) const { return context.state.Text(index); }
    QString QT(int index) const { return QString::fromStdString(T(index)); }

    Gui_Context& context;
    Title_Band* P_Title;
};

} // namespace cfr::gui
