#pragma once
// The find bar above a rule grid: find in the grid's shown text columns ignoring case, with the
// number of matching cells, next and previous (F3, Shift+F3, Enter), wrapping round; replace in
// the current cell or in all. Esc closes the bar and gives the focus back to the grid.

#include "core/app/shared_state.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace cfr::gui {

class Rule_Grid;

class Grid_Find_Bar : public QWidget {
    Q_OBJECT
public:
    Grid_Find_Bar(Rule_Grid* grid, QWidget* parent);

    void Set_Lang(const Shared_State& state);
    // Shows the bar (with the replace field when `replace`) and puts the focus in the find field.
    void Open(bool replace);
    void Close();
    bool Has_Text() const;
    // Moves the grid's current cell to the next (previous) matching cell and selects it.
    void Find(bool forward);
    void Replace_One();
    void Replace_All();

    QLabel* L_Find;
    QLineEdit* E_Find;
    QPushButton* Btn_Previous;
    QPushButton* Btn_Next;
    QLabel* L_Count;
    QLabel* L_Replace;
    QLineEdit* E_Replace;
    QPushButton* Btn_Replace;
    QPushButton* Btn_Replace_All;
    QToolButton* Btn_Close;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void Show_Count();
    void Set_Replace_Shown(bool shown);

    Rule_Grid* grid;
    const Shared_State* texts = nullptr;
};

} // namespace cfr::gui
