#pragma once
// The secrets of a configuration (the three passwords, the client key, and any value that holds a
// PEM private key) never leave the project files: every change the comparison makes carries a
// short keyed fingerprint in their place, "secret (a1b2c3d4)", which tells "same as before" from
// "different" without revealing the value.

#include "core/app/secret_key.h"

#include <string>
#include <string_view>
#include <vector>

namespace cfr {

struct Change;
enum class Diff_Section;

// A secret parameter element and the name of its field in the device image, when it has one.
struct Secret_Element {
    const char* element;
    const char* bank_field;
};
inline constexpr Secret_Element Secret_Elements[] = {
    {"MQTT_Password", "Connect_Data.Password"},
    {"WiFi_PWD", nullptr},
    {"TLS_Client_Auth_Key", "TLS_Client_Key"},
    {"TLS_Client_Auth_Key_Password", "TLS_Client_Key_Pass"},
};

bool Is_Secret_Element(std::string_view element);
// "-----BEGIN ... PRIVATE KEY-----" anywhere in the value.
bool Holds_Private_Key(std::string_view value);
// A parameter (by element name), a bank record (by "bank field" key) or a table cell holding a key.
bool Is_Secret_Value(Diff_Section section, std::string_view key, std::string_view value);

// "secret (a1b2c3d4)": the first hex digits of HMAC-SHA-256 of the value under the key; an empty
// value stays empty (nothing to hide, and "not set" is worth seeing).
std::string Secret_Fingerprint(std::string_view value, const Secret_Key& key);
// A value already replaced by its fingerprint.
bool Is_Fingerprint(std::string_view value);

// How a comparison treats secrets: redacted (fingerprints under `key`; when null, under the key
// of `key_folder` or else of the compared configuration's folder), or shown as they are to the
// user at the desk.
struct Secret_Handling {
    bool show = false;
    const Secret_Key* key = nullptr;
    std::string key_folder;
};

// Replaces every secret value of the changes by its fingerprint and marks the field secret.
// Fields already marked are left as they are, so redacting twice changes nothing.
void Redact_Changes(std::vector<Change>& changes, const Secret_Key& key);
// Whether Redact_Changes would change anything (a key is made only when one is needed).
bool Has_Secrets(const std::vector<Change>& changes);

} // namespace cfr
