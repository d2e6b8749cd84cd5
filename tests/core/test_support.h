#pragma once
// Small helpers for the core tests: a temporary folder that cleans up after itself, file writing
// and reading, and a message box that records what was shown and answers questions from a queue.

#include "core/app/ports.h"

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace cfr::test {

class Temp_Dir {
public:
    Temp_Dir();
    ~Temp_Dir();
    Temp_Dir(const Temp_Dir&) = delete;
    Temp_Dir& operator=(const Temp_Dir&) = delete;
    const std::filesystem::path& path() const { return dir; }
    std::string str() const { return dir.string(); }
    std::filesystem::path operator/(const std::string& name) const { return dir / name; }

private:
    std::filesystem::path dir;
};

void Write_Text(const std::filesystem::path& path, const std::string& bytes);
std::string Read_Text(const std::filesystem::path& path);

// cfr117-cli run with its arguments (no shell): exit code, standard output and standard error.
struct Run_Result {
    int exit_code = -1;
    std::string out;
    std::string err;
};
Run_Result Run_Cli(const std::vector<std::string>& args);
// The same for a copy of the command line tool elsewhere (to test what it finds beside itself).
Run_Result Run_Program(const std::string& program, const std::vector<std::string>& args);

struct Shown_Message {
    std::string kind; // "error", "warning", "question", "information"
    std::string text;
    bool operator==(const Shown_Message&) const = default;
};

class Fake_Message_Box : public Message_Box {
public:
    void Error(const std::string& text) override { shown.push_back({"error", text}); }
    void Warning(const std::string& text) override { shown.push_back({"warning", text}); }
    void Information(const std::string& text) override { shown.push_back({"information", text}); }
    bool Question(const std::string& text) override {
        shown.push_back({"question", text});
        if (answers.empty()) return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::vector<Shown_Message> shown;
    std::deque<bool> answers; // answers to the next questions; No when empty
};

} // namespace cfr::test
