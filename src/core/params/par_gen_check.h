#pragma once
// Validation of the communication parameters before they are saved.

#include "params/par_gen_elements.h"

namespace cfr {

// Runs the checks in their fixed order and returns the text index of the first failure's
// message, or 0 when the parameters may be saved. Hidden or greyed-out fields are checked too
// whenever their condition holds.
int Controllo_Dati(const Par_Values& values);

// The same checks for one element alone: the message of its own check when that check applies
// to these values and refuses the element's text, else 0.
int Check_Par_Element(const Par_Values& values, int element);

} // namespace cfr
