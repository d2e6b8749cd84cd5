/*
 * Runs the connection test on a worker thread behind a modal wait dialog and shows its steps in a
 * result dialog. Test_Connection_Of refuses to start when no broker client exists; otherwise it
 * calls Run_Connection_Test. That starts a QThread running Test_Connection while the wait dialog's
 * event loop keeps the windows painting. The thread's end accepts the dialog, and Cancel only sets
 * an atomic flag that the test is given. A report is handed back only when it exists and was not
 * cancelled; Connection_Result_Dialog then lists each step with a drawn status icon and can run
 * the test again with the same values.
 */
#include "gui/params/connection_test.h"

#include "core/connect/connect_texts.h"
#include "gui/widgets/style.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <ctime>

namespace cfr::gui {
namespace {

namespace ct = connect_text;

// Looks the text up by index in the shared state's table and converts it with Q.
QString Text(const Gui_Context& context, int index) {
    return Q(context.state.Text(index));
}

// A tick, a warning sign or a cross, drawn so that no picture has to ship.
QIcon Step_Icon(Step_Status status) {
    constexpr int size = 16;
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Each status is drawn by hand on a transparent 16-pixel square.
    switch (status) {
    case Step_Status::Ok: {
        painter.setPen(QPen(QColor(0, 140, 60), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF tick[] = {{3, 8.5}, {6.5, 12}, {13, 4}};
        painter.drawPolyline(tick, 3);
        break;
    }
    case Step_Status::Warning: {
        QPainterPath triangle;
        triangle.moveTo(8, 1.5);
        triangle.lineTo(15, 14.5);
        triangle.lineTo(1, 14.5);
        triangle.closeSubpath();
        painter.fillPath(triangle, QColor(230, 160, 0));
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(8, 6), QPointF(8, 10));
        painter.drawPoint(QPointF(8, 12.5));
        break;
    }
    case Step_Status::Problem:
        painter.setPen(QPen(QColor(200, 30, 30), 2.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(4, 4), QPointF(12, 12));
        painter.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    }
    return QIcon(picture);
}

} // namespace

Connection_Wait_Dialog::Connection_Wait_Dialog(QWidget* parent, const QString& label, const QString& cancel)
    : QDialog(parent) {
    setObjectName(QStringLiteral("Connection_Wait"));
    setWindowTitle(label);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(label, this);
    text->setObjectName(QStringLiteral("L_Testing"));
    layout->addWidget(text);
    auto* busy = new QProgressBar(this);
    busy->setRange(0, 0); // moves for as long as the test waits
    busy->setTextVisible(false);
    layout->addWidget(busy);
    Btn_Cancel = new QPushButton(cancel, this);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    layout->addWidget(Btn_Cancel, 0, Qt::AlignRight);
    // Cancel goes to the overridden reject below, which does not close the dialog.
    connect(Btn_Cancel, &QPushButton::clicked, this, &Connection_Wait_Dialog::reject);
    setMinimumWidth(360);
}

// Replaces QDialog::reject, so neither Cancel nor Escape closes the dialog; it closes only through
// accept when the worker ends. Disabling the button shows that the request was taken.
void Connection_Wait_Dialog::reject() {
    Btn_Cancel->setEnabled(false);
    emit Cancel_Requested();
}

std::optional<Connection_Report> Run_Connection_Test(QWidget* parent, Gui_Context& context,
                                                     const Par_Values& values,
                                                     const Connection_Options& options) {
    Connection_Wait_Dialog wait(parent, Text(context, ct::Testing), Text(context, 403));
    // Written on the GUI thread and handed to the worker, hence atomic.
    std::atomic<bool> cancel{false};
    std::optional<Connection_Report> report;
    // Assumes context.broker is set; Test_Connection_Of checks this before the first run.
    Broker_Client& client = *context.broker;
    // The worker reads the text table while this thread waits in the modal dialog, where nothing
    // can change the language.
    const Shared_State& texts = context.state;
    // The lambda captures locals by reference; they outlive the thread because worker->wait()
    // below returns only after the thread has ended.
    QThread* worker = QThread::create(
        [&] { report = Test_Connection(values, options, client, cancel, std::time(nullptr), texts); });
    // finished is emitted from the worker's thread, so the connection to wait is queued; if the
    // test ends before exec starts, the queued accept still runs inside exec.
    QObject::connect(worker, &QThread::finished, &wait, &QDialog::accept);
    QObject::connect(&wait, &Connection_Wait_Dialog::Cancel_Requested, &wait, [&cancel] { cancel = true; });
    worker->start();
    wait.exec();
    // The thread must have ended before report is read and worker is deleted.
    worker->wait();
    delete worker;
    // A cancelled test gives callers no report, and they then show nothing.
    if (!report || report->cancelled) return {};
    return report;
}

Connection_Result_Dialog::Connection_Result_Dialog(QWidget* parent, Gui_Context& context_, Par_Values values_)
    : QDialog(parent), context(context_), values(std::move(values_)) {
    setObjectName(QStringLiteral("Connection_Result"));
    setWindowTitle(Text(context, ct::Result_Title));
    resize(640, 420);
    auto* layout = new QVBoxLayout(this);
    L_Summary = new QLabel(this);
    L_Summary->setObjectName(QStringLiteral("L_Summary"));
    L_Summary->setFont(Pixel_Font(13, true));
    layout->addWidget(L_Summary);
    LB_Steps = new QListWidget(this);
    LB_Steps->setObjectName(QStringLiteral("LB_Steps"));
    LB_Steps->setWordWrap(true);
    // Adjust lays the items out again on resize, so wrapped sentences follow the width.
    LB_Steps->setResizeMode(QListView::Adjust);
    LB_Steps->setSelectionMode(QAbstractItemView::NoSelection);
    LB_Steps->setFocusPolicy(Qt::NoFocus);
    LB_Steps->setSpacing(2);
    layout->addWidget(LB_Steps);
    CB_Same_Client_ID = new QCheckBox(Text(context, ct::Same_Client_Id), this);
    CB_Same_Client_ID->setObjectName(QStringLiteral("CB_Same_Client_ID"));
    layout->addWidget(CB_Same_Client_ID);
    auto* buttons = new QHBoxLayout;
    Btn_Test_Again = new QPushButton(Text(context, ct::Test_Again), this);
    Btn_Test_Again->setObjectName(QStringLiteral("Btn_Test_Again"));
    Btn_Close = new QPushButton(Text(context, ct::Close), this);
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    Btn_Close->setDefault(true);
    buttons->addWidget(Btn_Test_Again);
    buttons->addStretch();
    buttons->addWidget(Btn_Close);
    layout->addLayout(buttons);
    connect(Btn_Test_Again, &QPushButton::clicked, this, &Connection_Result_Dialog::Btn_Test_AgainClick);
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::accept);
}

void Connection_Result_Dialog::Show_Report(const Connection_Report& report) {
    L_Summary->setText(Text(context, report.connected ? ct::Summary_Passed : ct::Summary_Problems));
    LB_Steps->clear();
    for (const Check_Step& step : report.checks.Steps()) {
        auto* item = new QListWidgetItem(Step_Icon(step.status), Q(step.sentence), LB_Steps);
        // The status is kept as an int under Qt::UserRole with each item.
        item->setData(Qt::UserRole, static_cast<int>(step.status));
    }
}

void Connection_Result_Dialog::Btn_Test_AgainClick() {
    Connection_Options options;
    // Only the same client ID choice differs from the default options used by the first run.
    options.same_client_id = CB_Same_Client_ID->isChecked();
    // A cancelled rerun leaves the previous report in the list.
    if (const std::optional<Connection_Report> report = Run_Connection_Test(this, context, values, options))
        Show_Report(*report);
}

void Test_Connection_Of(QWidget* parent, Gui_Context& context, const Par_Values& values) {
    if (!context.broker) {
        context.messages.Error(context.state.Text(ct::No_Broker_Client));
        return;
    }
    const std::optional<Connection_Report> report = Run_Connection_Test(parent, context, values, {});
    if (!report) return;
    // The dialog keeps its own copy of the values, which Test Again uses.
    Connection_Result_Dialog result(parent, context, values);
    result.Show_Report(*report);
    result.exec();
}

} // namespace cfr::gui
