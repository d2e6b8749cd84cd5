#pragma once
// Validation of the communication parameters before they are saved.

#include "core/params/par_gen_layout.h"

namespace cfr {

// The first failed check: its message and the field it names.
struct Par_Check_Failure {
    int message = 0;  // text index; 0 when the parameters may be saved
    int element = -1; // the field whose value is out of range
};
Par_Check_Failure Check_Par_Values(const Par_Values& values);

// Runs the checks in their fixed order and returns the text index of the first failure's
// message, or 0 when the parameters may be saved. Hidden or greyed-out fields are checked too
// whenever their condition holds.
int Controllo_Dati(const Par_Values& values);

// The control that takes the focus after a check failed on `element`: its own box when the layout
// shows it enabled; else the option that hides or greys it out (DHCP for the cable, the Wi-Fi
// automatic address or DHCP server, the Wi-Fi type), whichever is shown enabled first; -1 when
// none is.
int Par_Failure_Focus(const Par_Layout& layout, int element);

// The same checks for one element alone: the message of its own check when that check applies
// to these values and refuses the element's text, else 0.
int Check_Par_Element(const Par_Values& values, int element);

} // namespace cfr
