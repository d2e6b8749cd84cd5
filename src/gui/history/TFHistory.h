#pragma once

#include "core/history/history.h"
#include "core/update/deployments.h"
#include "gui/history/change_report_pdf.h"
#include "gui/widgets/base_dialog.h"

#include <QLabel>
#include <QSplitter>
#include <QTreeWidget>

namespace cfr::gui {

class Changes_View;

// The change history of the open configuration: its entries (time, user, what), the changes of
// the selected entry, the deployment records, a comparison with another configuration, deployment
// or folder of banks, and the change report as PDF.
class TFHistory : public Base_Dialog {
    Q_OBJECT
public:
    TFHistory(Gui_Context& context, QWidget* parent);
    void Set_Lang() override;
    void FormShow() override;

    // What the buttons do after their file dialogs.
    void Compare_With(const std::string& path);
    bool Save_Pdf(const std::string& path);

    QSplitter* SP_Main; // the lists on the left, the changes on the right
    QSplitter* SP_Left; // entries above deployments
    QLabel* L_Entries;
    QTreeWidget* TV_Entries;
    QLabel* L_Deployments;
    QTreeWidget* TV_Deployments;
    QLabel* L_Changes;
    QLabel* L_Problems;
    Changes_View* TV_Changes;
    Button_Band* P_Button;
    Picture_Button* Btn_Close;
    Picture_Button* Btn_Compare;
    Picture_Button* Btn_Save_PDF;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Lay_Out();
    void Fill_Entries();
    void Fill_Deployments();
    void Entry_Selected();
    void Deployment_Selected();
    void Show_Report(Change_Report shown);
    void Btn_CompareClick();
    void Btn_Save_PDFClick();

    History_Read history;
    std::vector<Deployment_Record> deployments;
    std::string history_problem;
    Change_Report report;
};

} // namespace cfr::gui
