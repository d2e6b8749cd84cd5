#pragma once
// What the TLS check and the broker test found: steps in order, each a tick, a warning or a cross
// with one sentence filled in from the text table. The windows and the command line only show them.

#include "core/app/shared_state.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace cfr {

enum class Step_Status { Ok, Warning, Problem };

struct Check_Step {
    Step_Status status = Step_Status::Ok;
    int text = -1;        // the template's index in the text table: says which finding this is
    std::string sentence; // the template filled in, hints appended
};

class Check_Report {
public:
    // `texts` is read while steps are added; reading the steps needs it no more.
    explicit Check_Report(const Shared_State& texts_) : texts(&texts_) {}

    void Add(Step_Status status, int text, std::initializer_list<std::string_view> values = {});
    // As Add, with the sentence of `sentence_text` (such as the singular of a count): the step is
    // still the finding `text`.
    void Add_As(Step_Status status, int text, int sentence_text,
                std::initializer_list<std::string_view> values);
    // Appends a further sentence to the last step.
    void Add_Hint(int text, std::initializer_list<std::string_view> values = {});
    // A text of the table filled in, for values that are themselves texts.
    std::string Text(int text, std::initializer_list<std::string_view> values = {}) const;

    bool Has(Step_Status status) const;
    const std::vector<Check_Step>& Steps() const { return steps; }
    void Append(const Check_Report& other);

private:
    const Shared_State* texts;
    std::vector<Check_Step> steps;
};

// The marker the command line puts before each sentence: "ok", "warning", "problem".
const char* Step_Status_Name(Step_Status status);

} // namespace cfr
