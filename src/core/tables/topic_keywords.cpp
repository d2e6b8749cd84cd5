/*
 * Returns one static, empty keyword list.
 */
#include "core/tables/topic_keywords.h"

namespace cfr {

const std::vector<Topic_Keyword>& Topic_Keywords() {
    static const std::vector<Topic_Keyword> keywords;
    return keywords;
}

} // namespace cfr
