/*
 * Implements the test doubles and helpers declared in gui_test_support.h. The fake message box
 * records every question and answers from a queue, and the fake echo client checks an address with
 * Parse_IPv4_Address, records it and reports a reply at once. Test_Configurator writes the given
 * files into its temporary folder before it builds the main window and its dialogs, and points the
 * window's context at the fakes it owns. When_Modal and the cell helpers drive widgets through the
 * event loop, with polling timers and simulated keys and clicks.
 */
#include "gui_test_support.h"

#include "core/update/icmp_echo_client.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace cfr::test {

// The question is recorded before anything is answered, so `shown` lists it even when no answer is
// queued. An empty queue answers No. For example, with answers = {true} the first question gets
// true and the next gets false.
bool Fake_Message_Box::Question(const std::string& text) {
    shown.push_back({"question", text});
    if (answers.empty()) return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

// Only an address that Parse_IPv4_Address accepts is added to `hosts`. When it refuses, its error
// text is returned and `hosts` is left as it was, so `hosts` counts only accepted requests. An
// empty return means success.
std::string Fake_Echo_Client::Send(const std::string& host, std::string_view) {
    std::string error;
    if (!Parse_IPv4_Address(host, &error)) return error;
    hosts.push_back(host);
    return {};
}

// The wait time is ignored and a reply with a fixed data size is reported at once, so nothing ever
// waits.
Echo_Wait Fake_Echo_Client::Receive(std::int64_t) {
    Echo_Wait wait;
    wait.state = Echo_Wait::State::Reply;
    wait.data_bytes = 1016;
    return wait;
}

// The files are written before the main window and its dialogs exist, so anything they read while
// being created already finds them. The context points at members of this object, so those members
// must outlive main_window.
Test_Configurator::Test_Configurator(const Files& files) {
    for (const auto& [name, content] : files) Write_File(name, content);
    state.Program_Dir = Program_Dir();
    context.echo = &echo;
    context.programs = &programs;
    context.clock = &clock;
    context.updater_wait_ms = 3000;
    main_window = std::make_unique<gui::TFTessaroeFirmWare>(context);
    main_window->Create_Dialogs();
}

// Members are destroyed in reverse order of declaration, which would destroy `dir` (declared last)
// first. Resetting the window here makes it go while the folder and the fakes it points at still
// exist.
Test_Configurator::~Test_Configurator() {
    main_window.reset();
}

// `relative` may name subfolders, as in "MASTER/SimR117.sim", and mkpath creates them first.
// Truncate replaces any earlier content.
void Test_Configurator::Write_File(const std::string& relative, const std::string& content) const {
    const QString path = dir.filePath(QString::fromStdString(relative));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content.data(), static_cast<qint64>(content.size()));
}

// Polls every 5 ms for a visible modal widget. The timer and the clock live on the heap because
// this function returns before the dialog opens, usually just before the caller blocks in it. Both
// are released either when a modal is found or once timeout_ms passes, so `action` runs at most
// once.
void When_Modal(std::function<void(QWidget*)> action, int timeout_ms) {
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, action, timeout_ms] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            // The timer is stopped before `action` runs, so a nested event loop inside the action
            // cannot fire this watch a second time.
            action(modal);
            // An action that failed half-way must not leave the test waiting on an open dialog.
            QPointer<QWidget> still_open(modal);
            // A QPointer becomes null if the dialog is deleted, so this check three seconds later
            // never touches a freed widget. It rejects only a QDialog that is still the active
            // modal.
            QTimer::singleShot(3000, [still_open] {
                if (still_open && still_open->isVisible() &&
                    QApplication::activeModalWidget() == still_open) {
                    qWarning("When_Modal: closing a dialog the test left open");
                    if (auto* dialog = qobject_cast<QDialog*>(still_open.data())) dialog->reject();
                }
            });
        } else if (clock->elapsed() > timeout_ms) {
            // Time ran out with no modal shown: the watch ends quietly and `action` never runs.
            timer->stop();
            timer->deleteLater();
            delete clock;
        }
    });
    timer->start();
}

namespace {

// Makes the cell current, then asks the view to edit it. The result is whatever widget the grid
// holds at that index; callers check its type with QVERIFY.
QWidget* Open_Editor(gui::Rule_Grid* grid, Cell_Pos cell) {
    grid->Set_Current_Cell(cell);
    grid->edit(grid->Index_Of(cell));
    return grid->indexWidget(grid->Index_Of(cell));
}

} // namespace

// selectAll makes the typed text replace the old content. A failed QVERIFY returns from this void
// helper and marks the test failed.
void Type_In_Cell(gui::Rule_Grid* grid, Cell_Pos cell, const QString& text, bool enter) {
    auto* line = qobject_cast<QLineEdit*>(Open_Editor(grid, cell));
    QVERIFY(line);
    line->selectAll();
    QTest::keyClicks(line, text);
    if (enter) QTest::keyClick(line, Qt::Key_Return);
    QCoreApplication::processEvents();
}

// Picks the item the way a user does: it opens the popup, waits until it is exposed, scrolls to
// the item and clicks its centre. When the item is absent, findText gives -1 and the index is
// invalid. The final check that the popup closed confirms the click was accepted.
void Pick_In_Cell(gui::Rule_Grid* grid, Cell_Pos cell, const QString& item) {
    auto* combo = qobject_cast<QComboBox*>(Open_Editor(grid, cell));
    QVERIFY(combo);
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    QVERIFY(QTest::qWaitForWindowExposed(list->window()));
    const QModelIndex index = list->model()->index(combo->findText(item), 0);
    QVERIFY(index.isValid());
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    QCoreApplication::processEvents();
    QVERIFY(!list->window()->isVisible());
}

} // namespace cfr::test
