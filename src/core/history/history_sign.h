#pragma once
// Signed history entries: an entry's line is signed with the user's SSH key the way git signs
// commits with one (`ssh-keygen -Y sign`, namespace cfr117-history), and the signature travels in
// the line itself as its last member, "sig" (the SSHSIG blob in base64). The signature covers the
// line without that member; the chain's hash covers the line with it. Signatures are checked in
// this process (Ed25519 keys), against an allowed-signers file in OpenSSH's format, where the
// principal is the entry's user.

#include <string>
#include <string_view>
#include <vector>

namespace cfr {

inline constexpr const char* History_Sign_Namespace = "cfr117-history";
inline constexpr const char* Signing_Key_Variable = "CFR117_SIGNING_KEY";

struct Line_Signature {
    bool ok = false;
    std::string sig;   // base64 of the SSHSIG blob
    std::string error; // why there is none: no ssh-keygen, a key that cannot sign, ...
};

// Signs `line` with the key file `key` (a private key, or a public key whose private half an
// ssh-agent holds) by running ssh-keygen with a time limit; never through a shell.
Line_Signature Sign_History_Line(std::string_view line, const std::string& key, int limit_ms = 20000);

// The line with its signature as the last member. `line` is a JSON object as the history writes it.
std::string With_Signature(std::string_view line, std::string_view sig);

// Splits a line into the part that was signed and its signature; false when it carries none.
bool Split_Signature(std::string_view line, std::string& signed_part, std::string_view& sig);

// An allowed-signers file (principals, options, key type, base64 key per line).
struct Allowed_Signer {
    std::vector<std::string> principals; // patterns, "!" before one that excludes
    std::vector<std::string> namespaces; // empty: every namespace
    bool cert_authority = false;         // certificates are not taken here
    std::string key_blob;                // the public key as it is on the wire
    int line = 0;
};
struct Allowed_Signers {
    std::vector<Allowed_Signer> signers;
    std::vector<std::string> problems; // lines that cannot be read, by number
};
Allowed_Signers Read_Allowed_Signers_Text(std::string_view text);

// Checks `sig` over `signed_part` for `user`: "" when it verifies, else why not.
std::string Check_Line_Signature(std::string_view signed_part, std::string_view sig, std::string_view user,
                                 const Allowed_Signers& allowed);

} // namespace cfr
