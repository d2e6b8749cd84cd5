#pragma once
// GUI test helpers: a configurator started in a temporary program folder with a fake message box
// and URL opener, and a way to act on the next modal dialog.

#include "core/app/clock.h"
#include "core/update/echo_check.h"
#include "core/update/program_start.h"
#include "gui/app/TFTessaroeFirmWare.h"
#include "gui/widgets/gui_context.h"
#include "gui/widgets/rule_grid.h"

#include <QDir>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cfr::test {

struct Shown_Message {
    std::string kind; // "error", "warning", "question", "information"
    std::string text;
};

class Fake_Message_Box : public Message_Box {
public:
    void Error(const std::string& text) override { shown.push_back({"error", text}); }
    void Warning(const std::string& text) override { shown.push_back({"warning", text}); }
    void Information(const std::string& text) override { shown.push_back({"information", text}); }
    bool Question(const std::string& text) override;
    std::vector<Shown_Message> shown;
    std::deque<bool> answers; // answers to the next questions; No when empty
};

class Fake_Url_Opener : public Url_Opener {
public:
    void Open_Url(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

// A gateway that answers every echo request at once; addresses the real client refuses fail here
// too, and nothing is ever sent.
class Fake_Echo_Client : public Echo_Client {
public:
    std::string Send(const std::string& host, std::string_view data) override;
    Echo_Wait Receive(std::int64_t wait_us) override;
    std::vector<std::string> hosts; // one per request
};

// Files to place in the program folder before start (name relative to the folder, content).
using Files = std::vector<std::pair<std::string, std::string>>;

// A whole configurator (main window and every dialog) over a temporary program folder.
class Test_Configurator {
public:
    explicit Test_Configurator(const Files& files = {});
    ~Test_Configurator();

    std::string Program_Dir() const { return dir.path().toStdString(); }
    void Write_File(const std::string& relative, const std::string& content) const;

    Shared_State state;
    Fake_Message_Box messages;
    Fake_Url_Opener urls;
    Fake_Echo_Client echo;
    Posix_Program_Starter programs;
    Steady_Clock clock;
    gui::Gui_Context context{state, messages, urls, gui::Default_Update_Server, nullptr, {}};
    std::unique_ptr<gui::TFTessaroeFirmWare> main_window;

private:
    QTemporaryDir dir;
};

// Types `text` into a text cell of a grid through its in-place editor, then Enter (when `enter`).
void Type_In_Cell(gui::Rule_Grid* grid, Cell_Pos cell, const QString& text, bool enter = true);
// Picks `item` from the drop-down of a cell with the mouse, as the user does.
void Pick_In_Cell(gui::Rule_Grid* grid, Cell_Pos cell, const QString& item);

// Runs `action` on the next modal dialog once it is shown (polls the event loop).
void When_Modal(std::function<void(QWidget*)> action, int timeout_ms = 5000);

} // namespace cfr::test
