#pragma once
// Keywords that a topic template may name between two "$" characters, with their descriptions,
// shown as a legend in the template dialog. This gateway model lists none; "$VALUE$" is offered
// as a preset of the Template cells instead.

#include <string>
#include <vector>

namespace cfr {

struct Topic_Keyword {
    std::string keyword;
    std::string description;
};

const std::vector<Topic_Keyword>& Topic_Keywords();

} // namespace cfr
