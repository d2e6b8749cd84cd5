#pragma once
// The desk twin's view of a device image: what the gateway would run, taken from the three decoded
// banks (never from the project's XML files), as one JSON document that the twin program reads.

#include "core/image/bank_inspector.h"

#include <string>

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

// The model of a decoded image. Refuses an image with a missing bank or any inconsistency, since the
// twin would then run something the device would not get.
Twin_Model_Result Build_Twin_Model(const Inspection& inspection);

// The model of the banks in DIR (a project folder or its bin folder).
Twin_Model_Result Twin_Model_Of_Folder(const std::string& dir);

} // namespace cfr
