#pragma once
// The built-in English texts, filled once, for the benchmarks that show or check messages.

#include "core/app/shared_state.h"
#include "core/lang/text_table.h"

namespace cfr::bench {

inline const Shared_State& Texts() {
    static const Shared_State state = [] {
        Shared_State filled;
        Fill_Default_Texts(filled);
        return filled;
    }();
    return state;
}

} // namespace cfr::bench
