#include "gui/history/folder_wait.h"

#include "core/app/text_util.h"
#include "gui/widgets/style.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <atomic>
#include <chrono>

namespace cfr::gui {

namespace {

// Told on the worker; the dialog hears it on the window's thread.
class Dialog_Port : public Folder_Lock_Wait {
public:
    explicit Dialog_Port(Folder_Wait_Dialog& dialog_) : dialog(dialog_) {}
    void Waiting(const std::optional<Folder_Holder>& holder) override {
        QMetaObject::invokeMethod(
            &dialog, [this, holder] { dialog.Show_Holder(holder); }, Qt::QueuedConnection);
    }
    bool Stop_Requested() override { return stop; }
    std::atomic<bool> stop{false};

private:
    Folder_Wait_Dialog& dialog;
};

// Stops a wait on the window's thread after a moment: a save of another program usually ends
// within it, and then no dialog flashes up.
class Short_Wait : public Folder_Lock_Wait {
public:
    void Waiting(const std::optional<Folder_Holder>&) override {}
    bool Stop_Requested() override { return std::chrono::steady_clock::now() >= until; }

private:
    std::chrono::steady_clock::time_point until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
};

} // namespace

Folder_Wait_Dialog::Folder_Wait_Dialog(QWidget* parent, Gui_Context& context_)
    : QDialog(parent), context(context_) {
    setObjectName(QStringLiteral("Folder_Wait"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    L_Waiting = new QLabel(Q(context.state.Text(2054)), this);
    L_Waiting->setObjectName(QStringLiteral("L_Waiting"));
    L_Waiting->setWordWrap(true);
    layout->addWidget(L_Waiting);
    auto* busy = new QProgressBar(this);
    busy->setRange(0, 0); // moves for as long as the wait lasts
    busy->setTextVisible(false);
    layout->addWidget(busy);
    Btn_Cancel = new QPushButton(Q(context.state.Text(403)), this);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    layout->addWidget(Btn_Cancel, 0, Qt::AlignRight);
    connect(Btn_Cancel, &QPushButton::clicked, this, &Folder_Wait_Dialog::reject);
    setWindowTitle(L_Waiting->text());
    setMinimumWidth(420);
}

void Folder_Wait_Dialog::Show_Holder(const std::optional<Folder_Holder>& holder) {
    L_Waiting->setText(
        holder ? Q(Fill_Text(context.state.Text(2053), {holder->user, holder->host, holder->since}))
               : Q(context.state.Text(2054)));
}

void Folder_Wait_Dialog::reject() {
    Btn_Cancel->setEnabled(false);
    emit Cancel_Requested();
}

Folder_Lock Lock_Folder_For_Window(Gui_Context& context, const std::string& dir) {
    Short_Wait moment;
    Folder_Lock tried = Lock_Folder(dir, &moment);
    if (!tried.cancelled) return tried;
    Folder_Wait_Dialog dialog(QApplication::activeWindow(), context);
    Dialog_Port port(dialog);
    Folder_Lock lock;
    // The worker only waits for the lock; it cannot throw past Lock_Folder, which reports in
    // its result.
    QThread* worker = QThread::create([&] {
        try {
            lock = Lock_Folder(dir, &port);
        } catch (const std::exception& problem) {
            lock.error = problem.what();
        }
    });
    QObject::connect(worker, &QThread::finished, &dialog, &QDialog::accept);
    QObject::connect(&dialog, &Folder_Wait_Dialog::Cancel_Requested, &dialog, [&port] { port.stop = true; });
    // Named at once: the folder has been held for a moment already.
    dialog.Show_Holder(Folder_Lock_Holder(dir));
    worker->start();
    dialog.exec();
    worker->wait();
    delete worker;
    lock.Belongs_To_This_Thread(); // the saves that follow take it again on this thread
    return lock;
}

} // namespace cfr::gui
