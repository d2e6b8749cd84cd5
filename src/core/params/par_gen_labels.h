#pragma once
// What a report calls each element of ParGen.xml: the caption that leads its row in the parameters
// window (a label, or the check box whose row carries the inputs), the header of its panel, and for
// the four boxes of an address which octet it is, since the four share one caption.

#include "core/params/par_gen_elements.h"

namespace cfr {

struct Par_Label {
    int caption = -1; // text index
    int panel = -1;   // text index of the panel's header
    int octet = 0;    // 1..4 for a box of an address, else 0
};

// The label of element `element` (a position in Par_Elements); an element on no row has none.
const Par_Label& Par_Label_Of(int element);

} // namespace cfr
