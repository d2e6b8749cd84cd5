#pragma once
// The box that lists every problem an import found: a line of text above, the problems in a
// scrollable read-only text, OK.

#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;

namespace cfr::gui {

class Import_Problems_Dialog : public QDialog {
    Q_OBJECT
public:
    Import_Problems_Dialog(QWidget* parent, const QString& title, const QString& intro,
                           const QStringList& problems);

    QLabel* L_Problems;
    QPlainTextEdit* PT_Problems;
};

} // namespace cfr::gui
