// Built-in English texts of the device update dialog.

#include "core/lang/default_texts.h"

namespace cfr {
namespace {

// One row per text: index, default English text (leading and trailing blanks are part of the text).
constexpr Default_Text texts[] = {
    {1202, "Update Device by Ethernet (UDP)"},
    {1203, "Update Device Using the Ethernet Port"},
    {1206, "Insert the IP Address of Device"},
    {1214, "Select Update Options"},
    {1215, "Firmware + Configuration"},
    {1216, "Firmware"},
    {1217, "Configuration"},
    {1218, "Read Back"},
    {1219, "Cancel"},
    {1220, "Execute Update Firmware"},
    {1221, "Insert first byte of IP Address"},
    {1222, "Insert second byte of IP Address"},
    {1223, "Insert third byte of IP Address"},
    {1224, "Insert fourth byte of IP Address"},
    {1232, "Select the operation to do in update"},
    {1233, "Enable or disable the possibility to read back the Firmware/Configuration"},
    {1234, "Exit without to do the Update"},
    {1235, "Start the update of Device"},
    {1236, "Device Not Found!"},
    {1237, "Error!!! Check the Ip Address"},
    {1238, "Error!!! The update program cannot be started: "},
    {1239, "Update running... "},
    {1240, "Elapsed seconds: "},
};

} // namespace

std::span<const Default_Text> Default_Texts_Update() {
    return texts;
}

} // namespace cfr
