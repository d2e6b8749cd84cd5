#pragma once
// The desk twin's view of a device image: what the gateway would run, taken from the three decoded
// banks (never from the project's XML files), as one JSON document that the twin program reads.

#include "core/image/bank_inspector.h"

#include <string>
#include <vector>

namespace cfr {

// Bumped when a field of the model changes meaning; the twin refuses a model it does not know.
inline constexpr int Twin_Model_Format = 1;

struct Twin_Model_Result {
    bool ok = false;
    std::string json;  // the model, when ok
    std::string error; // one sentence, when not ok
};

// The OPC UA data type of a bank 2 type code ("Int16", "ByteString"); empty for a code that is none.
std::string Twin_OPC_UA_Type(std::uint32_t code);

// The data format of a bank 3 format code ("INT"); empty for a code that is none.
std::string Twin_MQTT_Format(std::uint32_t code);

// A row of the configuration's OPC UA variable list that the device image holds (the enabled ones,
// in order): the twin names a variable by its row, which the image does not know.
struct Twin_Row {
    int row = 0;
    std::string name;
};

// The model of a decoded image. Refuses an image with a missing bank or any inconsistency, since the
// twin would then run something the device would not get. `rows` are given to the variables when
// they match the image's variables one for one (same count, same names); `fleet_device` names the
// device of a fleet table the image was compiled for.
Twin_Model_Result Build_Twin_Model(const Inspection& inspection, const std::vector<Twin_Row>& rows = {},
                                   const std::string& fleet_device = {});

// The model of the banks in DIR (a project folder or its bin folder), with the rows of the project's
// saved variable list.
Twin_Model_Result Twin_Model_Of_Folder(const std::string& dir, const std::string& fleet_device = {});

} // namespace cfr
