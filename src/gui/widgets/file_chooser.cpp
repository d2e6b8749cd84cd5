/*
 * Qt_File_Chooser opens a modal QFileDialog for each request and returns the first selected path,
 * or an empty string when the dialog is not accepted. The dialog's parent is the active modal
 * widget, or else the active window. Save, open and folder requests differ only in the dialog's
 * accept mode, file mode and options. A save request also takes its default suffix from the
 * filter. Chooser_Or_Qt returns the caller's chooser when one is given, else one function-local Qt
 * chooser shared by all callers.
 */
#include "gui/widgets/file_chooser.h"

#include <QApplication>
#include <QFileDialog>
#include <QRegularExpression>

namespace cfr::gui {
namespace {

// A dialog opened from a modal dialog takes that dialog as parent so it stays above it; with no
// modal widget the active window is used.
QWidget* Dialog_Parent() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

std::string Run(QFileDialog& dialog) {
    // An accepted dialog with no selected file also gives an empty string, so callers only test
    // for empty.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front().toStdString();
}

} // namespace

std::string Qt_File_Chooser::Save_File_Name(const std::string& title, const std::string& suggested,
                                            const std::string& filter) {
    QFileDialog dialog(Dialog_Parent(), QString::fromStdString(title), QString::fromStdString(suggested),
                       QString::fromStdString(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // "(*.csv)" gives "csv": a name typed without suffix gets it, as Windows dialogs do.
    const QRegularExpressionMatch suffix =
        QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(QString::fromStdString(filter));
    // Example: filter "CSV files (*.csv)" captures "csv"; a filter with no "*.word" pattern sets
    // no suffix, and a typed name is kept as it is.
    if (suffix.hasMatch()) dialog.setDefaultSuffix(suffix.captured(1));
    return Run(dialog);
}

std::string Qt_File_Chooser::Open_File_Name(const std::string& title, const std::string& folder,
                                            const std::string& filter) {
    QFileDialog dialog(Dialog_Parent(), QString::fromStdString(title), QString::fromStdString(folder),
                       QString::fromStdString(filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return Run(dialog);
}

std::string Qt_File_Chooser::Folder_Name(const std::string& title, const std::string& folder) {
    QFileDialog dialog(Dialog_Parent(), QString::fromStdString(title), QString::fromStdString(folder));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return Run(dialog);
}

File_Chooser& Chooser_Or_Qt(File_Chooser* given) {
    // Built on first use and kept for the program's life; a non-null `given` is returned instead,
    // so a test's fake is used and this one is never made.
    static Qt_File_Chooser qt_dialogs;
    return given ? *given : qt_dialogs;
}

} // namespace cfr::gui
