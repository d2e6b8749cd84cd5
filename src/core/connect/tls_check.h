#pragma once
// The offline check of the TLS panel over OpenSSL: what each certificate is (subject, issuer,
// validity, CA or not, key type and size) and every problem the gateway would meet on site with it.
// Only the material of switches that are on is checked.

#include "core/connect/check_report.h"
#include "core/params/par_gen_elements.h"

#include <cstdint>
#include <string>

namespace cfr {

struct Tls_Values {
    bool enabled = false;
    bool server_auth = false;
    bool client_auth = false;
    std::string server_certificate; // PEM text as pasted: LF or CR LF
    std::string client_certificate;
    std::string client_key;
    std::string key_password;
};

Tls_Values Tls_Values_Of(const Par_Values& values);

// What the gateway uses of the boxes: the first certificate of each box and the first key, as PEM
// blocks; empty where the switch is off or the box cannot be used.
struct Tls_Material {
    std::string ca_certificate;
    std::string client_certificate;
    std::string client_key;
    std::string key_password;
};

struct Tls_Check {
    Check_Report report;
    Tls_Material material;
};

// Certificates expiring within this many days get a warning.
inline constexpr int Expiry_Warning_Days = 30;

// `now` in seconds since 1970 (UTC) decides what has expired.
Tls_Check Check_Tls(const Tls_Values& values, std::int64_t now, const Shared_State& texts);

} // namespace cfr
