/*
 * Dialog that lists the existing configurations and remembers the chosen one in Name_Conf.
 * FormShow fills the list and applies the preselection. Clicks and row changes update Name_Conf
 * from the raw folder bytes stored with each item.
 */
#include "gui/app/TFOpenConf.h"

#include "core/app/projects.h"
#include "gui/widgets/style.h"

#include <QResizeEvent>

namespace cfr::gui {

TFOpenConf::TFOpenConf(Gui_Context& context_, QWidget* parent)
    : Base_Dialog(context_, parent, QStringLiteral("TFOpenConf"), 377, 351, false) {
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(16, 70);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(ListBox1, &QListWidget::itemClicked, this, &TFOpenConf::ListBox1Click);
    // Both signals are connected, so keyboard movement updates the choice as well as mouse clicks.
    connect(ListBox1, &QListWidget::currentRowChanged, this, &TFOpenConf::ListBox1Click);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    P_Button = new Button_Band(this);
    Btn_OK = new Picture_Button(P_Button, QStringLiteral("Btn_OK"));
    Btn_Cancel = new Picture_Button(P_Button, QStringLiteral("Btn_Cancel"));
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumSize(300, 220);
    resize(377, 351);
    Set_Lang();
}

void TFOpenConf::resizeEvent(QResizeEvent* event) {
    Base_Dialog::resizeEvent(event);
    const int w = width();
    const int h = height();
    // Positions depend on the current size: at 377 × 351 the list gets 345 × 209, with the band
    // below it.
    P_Button->setGeometry(0, h - 40, w, 40);
    Btn_OK->setGeometry(w - 232, 6, 110, 28);
    Btn_Cancel->setGeometry(w - 116, 6, 110, 28);
    // The list follows all four sides.
    ListBox1->setGeometry(16, 94, w - 32, h - 40 - 94 - 8);
}

void TFOpenConf::Set_Lang() {
    setWindowTitle(QT(200));
    P_Title->L_SW_Desc->setText(QT(201));
    Label1->setText(QT(202));
    Label1->adjustSize();
    ListBox1->setToolTip(QT(205));
    Btn_OK->setText(QT(203));
    Btn_OK->setToolTip(QT(206));
    Btn_Cancel->setText(QT(204));
    Btn_Cancel->setToolTip(QT(207));
}

void TFOpenConf::FormShow() {
    const std::vector<std::string> names = Load_Existing_Configuration(context.state.Projects_Dir);
    // While it is held, neither clearing the list nor setting the current row calls ListBox1Click,
    // and this is why Name_Conf is set explicitly below.
    const QSignalBlocker block(ListBox1);
    ListBox1->clear();
    for (const std::string& name : names) {
        // The folder's own bytes travel with the entry: a name that is not valid UTF-8 is shown
        // with replacement characters but must still open its folder.
        auto* item = new QListWidgetItem(Q(name), ListBox1);
        item->setData(Qt::UserRole, QByteArray::fromStdString(name));
    }
    const Open_Conf_Selection selection = Preselect_Open_Conf(names, context.state);
    // With no preselected row, Name_Conf keeps the value it already had.
    if (selection.row >= 0) {
        ListBox1->setCurrentRow(selection.row);
        Name_Conf = selection.name;
    }
    ListBox1->setFocus();
}

void TFOpenConf::ListBox1Click() {
    const QListWidgetItem* item = ListBox1->currentItem();
    // The stored bytes, not the shown text, so a name with invalid UTF-8 still names its folder.
    if (item) Name_Conf = item->data(Qt::UserRole).toByteArray().toStdString();
}

} // namespace cfr::gui
