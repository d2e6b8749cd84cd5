#pragma once
// The changes of a diff or of a history entry as a tree: a branch per section (Parameters,
// Variables, Publish, Subscribe), a line per change with its old and new value side by side, and
// for a change of several fields a line per field. Read-only; arrows, Home/End and +/- move and
// open branches as in any tree.

#include "core/app/shared_state.h"
#include "core/diff/change_report.h"
#include "core/diff/config_diff.h"

#include <QTreeWidget>

namespace cfr::gui {

// "deployments/2026...  2026-12-13T11:30:05Z  anna": a side of a comparison with its time and user.
std::string Side_Text(const Report_Side& side);

class Changes_View : public QTreeWidget {
    Q_OBJECT
public:
    Changes_View(QWidget* parent, const Shared_State& state, const QString& object_name);
    void Show_Changes(const std::vector<Change>& changes);
    void Set_Lang(); // column headers; the rows are shown again in the new language
    int Change_Count() const { return shown_changes; }

private:
    const Shared_State& state;
    std::vector<Change> changes;
    int shown_changes = 0;
};

} // namespace cfr::gui
