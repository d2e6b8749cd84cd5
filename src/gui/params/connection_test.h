#pragma once
// The parameters window's connection test: core's TLS check and broker test run on a worker
// thread while a small dialog shows that the test waits and offers Cancel; then a dialog lists
// each step with a tick, a warning sign or a cross, and can run the test again with the exact
// client identifier.

#include "core/connect/broker_test.h"
#include "gui/widgets/gui_context.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace cfr::gui {

// Shown while the worker runs: the test's label, a busy bar and Cancel. Cancel, Escape and the
// close button only ask the worker to stop; the dialog closes when the worker has ended.
class Connection_Wait_Dialog : public QDialog {
    Q_OBJECT
public:
    Connection_Wait_Dialog(QWidget* parent, const QString& label, const QString& cancel);
    void reject() override;
    QPushButton* Btn_Cancel;
signals:
    void Cancel_Requested();
};

// Runs the test over `parent`; empty when it was cancelled.
std::optional<Connection_Report> Run_Connection_Test(QWidget* parent, Gui_Context& context,
                                                     const Par_Values& values,
                                                     const Connection_Options& options);

class Connection_Result_Dialog : public QDialog {
    Q_OBJECT
public:
    Connection_Result_Dialog(QWidget* parent, Gui_Context& context, Par_Values values);
    void Show_Report(const Connection_Report& report);
    void Btn_Test_AgainClick();

    QLabel* L_Summary;
    QListWidget* LB_Steps;
    QCheckBox* CB_Same_Client_ID;
    QPushButton* Btn_Test_Again;
    QPushButton* Btn_Close;

private:
    Gui_Context& context;
    Par_Values values;
};

// The Test Connection button: runs the test on the values as they stand and shows the result
// (nothing after a cancel).
void Test_Connection_Of(QWidget* parent, Gui_Context& context, const Par_Values& values);

} // namespace cfr::gui
