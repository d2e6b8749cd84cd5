/*
 * Builds the problems box: the intro text word-wrapped above, the problems joined one per line in
 * a read-only text, and a single OK button that accepts.
 */
#include "gui/tables/import_problems_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace cfr::gui {

Import_Problems_Dialog::Import_Problems_Dialog(QWidget* parent, const QString& title, const QString& intro,
                                               const QStringList& problems)
    : QDialog(parent) {
    setObjectName(QStringLiteral("Import_Problems"));
    setWindowTitle(title);
    resize(720, 360);
    auto* layout = new QVBoxLayout(this);
    L_Problems = new QLabel(intro, this);
    L_Problems->setObjectName(QStringLiteral("L_Problems"));
    L_Problems->setWordWrap(true);
    layout->addWidget(L_Problems);
    PT_Problems = new QPlainTextEdit(this);
    PT_Problems->setObjectName(QStringLiteral("PT_Problems"));
    PT_Problems->setReadOnly(true);
    // With wrapping off, each problem keeps to one line and long ones scroll sideways.
    PT_Problems->setLineWrapMode(QPlainTextEdit::NoWrap);
    PT_Problems->setPlainText(problems.join(QLatin1Char('\n')));
    layout->addWidget(PT_Problems);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

} // namespace cfr::gui
