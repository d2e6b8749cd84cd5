#include "core/diff/secrets.h"

#include "core/diff/config_diff.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>

namespace cfr {

namespace {

constexpr std::size_t Fingerprint_Digits = 8;
constexpr std::string_view Fingerprint_Start = "secret (";

// The name of a bank record's field: the key is "<bank file> <field>".
std::string_view Bank_Field(std::string_view key) {
    const std::size_t blank = key.rfind(' ');
    return blank == std::string_view::npos ? key : key.substr(blank + 1);
}

} // namespace

bool Is_Secret_Element(std::string_view element) {
    return std::any_of(std::begin(Secret_Elements), std::end(Secret_Elements),
                       [&](const Secret_Element& secret) { return element == secret.element; });
}

bool Holds_Private_Key(std::string_view value) {
    for (std::size_t at = value.find("-----BEGIN "); at != std::string_view::npos;
         at = value.find("-----BEGIN ", at + 1)) {
        const std::size_t end = value.find("-----", at + 11);
        if (end == std::string_view::npos) return false;
        const std::string_view label = value.substr(at + 11, end - at - 11);
        if (label.find('\n') == std::string_view::npos && label.ends_with("PRIVATE KEY")) return true;
    }
    return false;
}

bool Is_Secret_Value(Diff_Section section, std::string_view key, std::string_view value) {
    if (Holds_Private_Key(value)) return true;
    if (section == Diff_Section::Parameters) {
        if (Is_Secret_Element(key)) return true;
        const std::string_view field = Bank_Field(key);
        return std::any_of(std::begin(Secret_Elements), std::end(Secret_Elements),
                           [&](const Secret_Element& s) { return s.bank_field && field == s.bank_field; });
    }
    return false;
}

std::string Secret_Fingerprint(std::string_view value, const Secret_Key& key) {
    if (value.empty()) return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.bytes.data(), static_cast<int>(key.bytes.size()),
         reinterpret_cast<const unsigned char*>(value.data()), value.size(), digest, &length);
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(Fingerprint_Start);
    for (std::size_t i = 0; i < Fingerprint_Digits / 2 && i < length; ++i) {
        out += digits[digest[i] >> 4];
        out += digits[digest[i] & 15];
    }
    return out + ")";
}

bool Is_Fingerprint(std::string_view value) {
    if (value.size() != Fingerprint_Start.size() + Fingerprint_Digits + 1 ||
        !value.starts_with(Fingerprint_Start) || value.back() != ')')
        return false;
    const std::string_view hex = value.substr(Fingerprint_Start.size(), Fingerprint_Digits);
    return std::all_of(hex.begin(), hex.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

namespace {

bool Secret_Field(const Change& change, const Field_Change& field) {
    if (field.secret) return false;
    if (change.section == Diff_Section::Parameters && Is_Secret_Value(change.section, change.key, {}))
        return true;
    return Holds_Private_Key(field.old_value) || Holds_Private_Key(field.new_value);
}

bool Secret_Key_Cell(const Change& change) {
    return change.section != Diff_Section::Parameters && Holds_Private_Key(change.key);
}

} // namespace

bool Has_Secrets(const std::vector<Change>& changes) {
    return std::any_of(changes.begin(), changes.end(), [](const Change& change) {
        return Secret_Key_Cell(change) ||
               std::any_of(change.fields.begin(), change.fields.end(),
                           [&](const Field_Change& f) { return Secret_Field(change, f); });
    });
}

void Redact_Changes(std::vector<Change>& changes, const Secret_Key& key) {
    for (Change& change : changes) {
        // A row is named by its first cell; a key pasted there is hidden like any other cell.
        if (Secret_Key_Cell(change)) change.key = Secret_Fingerprint(change.key, key);
        for (Field_Change& field : change.fields) {
            if (!Secret_Field(change, field)) continue;
            field.old_value = Secret_Fingerprint(field.old_value, key);
            field.new_value = Secret_Fingerprint(field.new_value, key);
            field.secret = true;
        }
    }
}

} // namespace cfr
