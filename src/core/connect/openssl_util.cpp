/*
 * Turns OpenSSL objects and errors into text and numbers for the TLS check. Memory_Bio wraps
 * caller text for OpenSSL to read. OpenSSL_Reason is read after a failed call and empties the
 * per-thread error queue, so callers clear the queue before the call. Names, times, the CA flag
 * and key types come out as text, and times also as seconds since 1970.
 */
#include "core/connect/openssl_util.h"

#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/x509v3.h>

#include <ctime>

namespace cfr {

Bio_Ptr Memory_Bio(std::string_view text) {
    return Bio_Ptr(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
}

void Clear_OpenSSL_Errors() {
    ERR_clear_error();
}

std::string OpenSSL_Reason() {
    std::string reason;
    // Every queued error is popped so the queue ends empty, but only the first one sets the
    // reason; the continue skips all later ones.
    while (const unsigned long error = ERR_get_error()) {
        if (!reason.empty()) continue;
        if (const char* text = ERR_reason_error_string(error)) {
            reason = text;
        } else {
            // An error with no registered reason string falls back to its full formatted code, cut
            // to fit the 256-byte buffer.
            char buffer[256];
            ERR_error_string_n(error, buffer, sizeof buffer);
            reason = buffer;
        }
    }
    return reason.empty() ? "no reason given" : reason;
}

std::string Name_Text(const X509_NAME* name) {
    const Bio_Ptr bio(BIO_new(BIO_s_mem()));
    // One-line format without escaping of high bytes keeps UTF-8 names readable, and without
    // spaces around '=' it gives "CN=broker".
    X509_NAME_print_ex(bio.get(), name, 0, XN_FLAG_ONELINE & ~XN_FLAG_SPC_EQ & ~ASN1_STRFLGS_ESC_MSB);
    char* data = nullptr;
    // A memory BIO holds no terminating NUL, so the length returned bounds the copy; an empty name
    // gives an empty string.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

namespace {

bool Time_Fields(const ASN1_TIME* time, std::tm& fields) {
    fields = {};
    return time && ASN1_TIME_to_tm(time, &fields) == 1;
}

} // namespace

std::string Time_Text(const ASN1_TIME* time) {
    std::tm fields;
    if (!Time_Fields(time, fields)) return "?";
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S UTC", &fields);
    return buffer;
}

std::int64_t Time_Seconds(const ASN1_TIME* time) {
    std::tm fields;
    if (!Time_Fields(time, fields)) return 0;
    // timegm reads the fields as UTC, unlike mktime; a null or unparsable time gives 0.
    return static_cast<std::int64_t>(::timegm(&fields));
}

bool Is_Ca_Certificate(X509* certificate) {
    return (X509_get_extension_flags(certificate) & EXFLAG_CA) != 0;
}

std::string Key_Type_Name(const EVP_PKEY* key) {
    switch (EVP_PKEY_get_base_id(key)) {
    case EVP_PKEY_RSA:
        return "RSA";
    case EVP_PKEY_EC: {
        char group[64] = {};
        std::size_t length = 0;
        if (EVP_PKEY_get_group_name(key, group, sizeof group, &length) != 1) return "EC";
        const char* nist = EC_curve_nid2nist(OBJ_sn2nid(group));
        return std::string("EC ") + (nist ? nist : group);
    }
    case EVP_PKEY_ED25519:
        return "Ed25519";
    case EVP_PKEY_ED448:
        return "Ed448";
    case EVP_PKEY_DSA:
        return "DSA";
    default:
        if (const char* name = EVP_PKEY_get0_type_name(key)) return name;
        return "unknown";
    }
}

} // namespace cfr
