#pragma once
// What every window benchmark needs besides its window: ports that never block on a user, and the
// main function that runs the benchmarks inside a QApplication.

#include "core/app/ports.h"
#include "core/lang/text_table.h"
#include "gui/widgets/gui_context.h"

#include <functional>
#include <string>

namespace cfr::bench {

// Shows nothing; counts what would have been shown and gives one fixed answer to every question.
class Bench_Message_Box : public Message_Box {
public:
    explicit Bench_Message_Box(bool answer_ = true) : answer(answer_) {}
    void Error(const std::string&) override {
        ++errors;
        ++shown;
    }
    void Warning(const std::string&) override { ++shown; }
    void Information(const std::string&) override { ++shown; }
    bool Question(const std::string&) override {
        ++shown;
        return answer;
    }
    int errors = 0;
    int shown = 0;

private:
    bool answer;
};

// Opens nothing.
class No_Url_Opener : public Url_Opener {
public:
    void Open_Url(const std::string&) override {}
};

// What a window needs around it: the shared state with the built-in texts, message boxes that
// answer every question with `answer`, and no web browser.
struct Window_Context {
    explicit Window_Context(bool answer) : messages(answer) { Fill_Default_Texts(state); }
    Shared_State state;
    Bench_Message_Box messages;
    No_Url_Opener urls;
    gui::Gui_Context context{state, messages, urls, gui::Default_Update_Server, nullptr, {}};
};

} // namespace cfr::bench

namespace cfr::bench {

// Runs the registered benchmarks inside a QApplication (the widgets need one). `set_up` runs once
// the application exists, before the first benchmark; `tear_down` after the last, while it still
// exists.
int Run_Window_Benchmarks(int argc, char** argv, const std::function<void()>& set_up = {},
                          const std::function<void()>& tear_down = {});

} // namespace cfr::bench
