/*
 * Builds a Check_Report's steps. Each step's sentence is filled in from the text table at the
 * moment the step is added, and a hint only lengthens the last step's sentence. Steps keep their
 * order, and afterwards nothing needs `texts` to read them.
 */
#include "core/connect/check_report.h"

#include "core/app/text_util.h"

#include <algorithm>

namespace cfr {

std::string Check_Report::Text(int text, std::initializer_list<std::string_view> values) const {
    return Fill_Text(texts->Text(text), values);
}

void Check_Report::Add(Step_Status status, int text, std::initializer_list<std::string_view> values) {
    steps.push_back({status, text, Text(text, values)});
}

void Check_Report::Add_As(Step_Status status, int text, int sentence_text,
                          std::initializer_list<std::string_view> values) {
    steps.push_back({status, text, Text(sentence_text, values)});
}

// On an empty report the hint is dropped silently. Otherwise it joins the last sentence after one
// space.
void Check_Report::Add_Hint(int text, std::initializer_list<std::string_view> values) {
    if (steps.empty()) return;
    steps.back().sentence += ' ';
    steps.back().sentence += Text(text, values);
}

bool Check_Report::Has(Step_Status status) const {
    return std::any_of(steps.begin(), steps.end(),
                       [status](const Check_Step& step) { return step.status == status; });
}

// The other report's sentences are already filled in, so this one needs no text table of its own
// to take them over.
void Check_Report::Append(const Check_Report& other) {
    steps.insert(steps.end(), other.steps.begin(), other.steps.end());
}

// A value outside the three cases falls out of the switch and gets an empty marker.
const char* Step_Status_Name(Step_Status status) {
    switch (status) {
    case Step_Status::Ok:
        return "ok";
    case Step_Status::Warning:
        return "warning";
    case Step_Status::Problem:
        return "problem";
    }
    return "";
}

} // namespace cfr
