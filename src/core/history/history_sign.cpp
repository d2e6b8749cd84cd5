/*
 * Signs history lines with ssh-keygen and checks those signatures in-process with OpenSSL. A
 * signature travels as the last member "sig" of the line's JSON object; Split_Signature undoes
 * With_Signature, so the checker sees exactly the bytes that were signed. Sign_History_Line writes
 * the line into a fresh temporary folder, runs ssh-keygen -Y sign under a time limit, and keeps
 * the base64 body of the armored signature. Read_Allowed_Signers_Text parses an allowed-signers
 * text into principals, options and key blobs. Check_Line_Signature decodes the SSHSIG blob,
 * requires the history namespace and a key listed for the user, and verifies only Ed25519
 * signatures, over the SSHSIG signed-data layout.
 */
#include "core/history/history_sign.h"

#include "core/app/clock.h"
#include "core/app/file_util.h"
#include "core/update/program_start.h"

#include <openssl/evp.h>

#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

namespace cfr {

namespace fs = std::filesystem;

namespace {

// With_Signature appends exactly this text and Split_Signature searches for it, so both must stay
// identical.
constexpr std::string_view Sig_Member = ",\"sig\":\"";
constexpr std::string_view Sig_Magic = "SSHSIG";

// Strict base64 (no blanks, padded); nullopt for anything else.
std::optional<std::string> Base64_Decode(std::string_view text) {
    // Text must be a non-empty multiple of 4 characters and at most 1 MiB.
    if (text.empty() || text.size() % 4 != 0 || text.size() > (1u << 20)) return std::nullopt;
    for (char c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '='))
            return std::nullopt;
    // Three bytes per four characters is the most the text can decode to.
    std::string out(text.size() / 4 * 3, '\0');
    const int length =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (length < 0) return std::nullopt;
    std::size_t size = static_cast<std::size_t>(length);
    // EVP_DecodeBlock counts the padding as bytes.
    for (std::size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) --size;
    out.resize(size);
    return out;
}

// The SSH wire format's length-prefixed string.
class Wire_Reader {
public:
    explicit Wire_Reader(std::string_view bytes_) : bytes(bytes_) {}
    // A short read fails without consuming anything.
    bool Take(std::size_t count, std::string_view& out) {
        if (bytes.size() < count) return false;
        out = bytes.substr(0, count);
        bytes.remove_prefix(count);
        return true;
    }
    // Big-endian, as SSH wire integers are.
    bool U32(std::uint32_t& value) {
        std::string_view four;
        if (!Take(4, four)) return false;
        value = 0;
        for (char c : four) value = (value << 8) | static_cast<unsigned char>(c);
        return true;
    }
    // A 4-byte length followed by that many bytes; the read fails when fewer remain.
    bool String(std::string_view& out) {
        std::uint32_t length = 0;
        return U32(length) && Take(length, out);
    }
    bool Done() const { return bytes.empty(); }

private:
    std::string_view bytes;
};

// The inverse of Wire_Reader::String: a big-endian 4-byte length, then the bytes.
void Put_String(std::string& out, std::string_view text) {
    const auto length = static_cast<std::uint32_t>(text.size());
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((length >> shift) & 0xff);
    out += text;
}

// Only sha512 and sha256 are accepted; the result is the raw digest bytes, not hex.
std::optional<std::string> Digest(std::string_view algorithm, std::string_view bytes) {
    const EVP_MD* md = algorithm == "sha512" ? EVP_sha512() : algorithm == "sha256" ? EVP_sha256() : nullptr;
    if (!md) return std::nullopt;
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), out, &length, md, nullptr) != 1) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(out), length);
}

// The key must be the 32 raw bytes and the signature 64; Ed25519 in OpenSSL is verified one-shot
// with no separate digest.
bool Ed25519_Verifies(std::string_view key, std::string_view signature, std::string_view data) {
    if (key.size() != 32 || signature.size() != 64) return false;
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(key.data()), key.size()),
        &EVP_PKEY_free);
    if (!pkey) return false;
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size(), reinterpret_cast<const unsigned char*>(data.data()),
                            data.size()) == 1;
}

// OpenSSH's pattern match: '*' any run, '?' one character.
bool Glob(std::string_view pattern, std::string_view text) {
    // star remembers the last '*' and mark the text position it was tried from, for backtracking.
    std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (star != std::string_view::npos) {
            // On a mismatch after a '*', that star absorbs one more character and matching
            // resumes: "a*c" against "abbc" retries from each b until the c lines up.
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// A list of patterns matches when one matches and no negated one does.
bool Matches_List(const std::vector<std::string>& patterns, std::string_view text) {
    bool matched = false;
    for (const std::string& pattern : patterns) {
        if (!pattern.empty() && pattern[0] == '!') {
            // A matching negated pattern rejects the text even when an earlier pattern matched.
            if (Glob(std::string_view(pattern).substr(1), text)) return false;
        } else if (Glob(pattern, text)) {
            matched = true;
        }
    }
    return matched;
}

// Parts between commas; a comma inside double quotes (an option's value) does not split.
std::vector<std::string> Split_Commas(std::string_view text) {
    // Always at least one part: empty text gives a single empty string. Quote characters stay in
    // the parts.
    std::vector<std::string> parts(1);
    bool quoted = false;
    for (char c : text) {
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// The next word of an allowed-signers line; a double-quoted run (an option's value) stays whole.
std::string_view Next_Word(std::string_view& rest) {
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    std::size_t end = 0;
    bool quoted = false;
    while (end < rest.size() && (quoted || (rest[end] != ' ' && rest[end] != '\t'))) {
        if (rest[end] == '"') quoted = !quoted;
        ++end;
    }
    const std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    return word;
}

bool Is_Key_Type(std::string_view word) {
    return word.starts_with("ssh-") || word.starts_with("ecdsa-") || word.starts_with("sk-");
}

std::string Unquoted(std::string_view text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return std::string(text.substr(1, text.size() - 2));
    return std::string(text);
}

} // namespace

// Drops the object's closing brace and appends the sig member with a new one; Split_Signature
// relies on the line having ended in '}'.
std::string With_Signature(std::string_view line, std::string_view sig) {
    std::string out(line);
    if (!out.empty() && out.back() == '}') out.pop_back();
    return out + std::string(Sig_Member) + std::string(sig) + "\"}";
}

bool Split_Signature(std::string_view line, std::string& signed_part, std::string_view& sig) {
    // rfind picks the last sig member, the one With_Signature appended.
    const std::size_t at = line.rfind(Sig_Member);
    if (at == std::string_view::npos || !line.ends_with("\"}")) return false;
    const std::size_t begin = at + Sig_Member.size();
    const std::size_t end = line.size() - 2;
    if (end < begin) return false;
    sig = line.substr(begin, end - begin);
    // A quote inside would mean the member is not a plain base64 string.
    if (sig.find('"') != std::string_view::npos) return false;
    // The signed line is the same object without its last member: it ends where the member began.
    signed_part.assign(line.substr(0, at));
    signed_part += '}';
    return true;
}

Line_Signature Sign_History_Line(std::string_view line, const std::string& key, int limit_ms) {
    Line_Signature result;
    std::string program = Find_On_Path("ssh-keygen", Program_Search_Path());
    if (program.empty()) {
        result.error =
            "ssh-keygen was not found (Debian's openssh-client provides it): the entry is not signed";
        return result;
    }
    std::error_code ec;
    if (!fs::exists(key, ec)) {
        result.error = "the signing key " + key + " does not exist: the entry is not signed";
        return result;
    }
    // mkdtemp replaces the X's in place, which is why a writable std::string is passed.
    std::string folder = (fs::temp_directory_path(ec) / "cfr117-sign-XXXXXX").string();
    if (ec || !::mkdtemp(folder.data())) {
        result.error = "no temporary folder for signing: " + std::string(std::strerror(errno));
        return result;
    }
    const std::string message = folder + "/entry";
    // Removes the folder and everything ssh-keygen left in it; errors land in ec and are ignored.
    const auto clean = [&] { fs::remove_all(folder, ec); };
    const Save_Result saved = Write_File_Atomic(message, line);
    if (!saved.ok) {
        result.error = message + ": " + saved.error;
        clean();
        return result;
    }
    Posix_Program_Starter starter;
    Steady_Clock clock;
    Program_Wait wait;
    wait.limit_ms = limit_ms;
    wait.poll_ms = 2;
    const Program_Run run =
        Run_Program(program, {"-q", "-Y", "sign", "-n", History_Sign_Namespace, "-f", key, message}, starter,
                    clock, nullptr, wait);
    if (run.status == Program_Status::Not_Started) {
        result.error = program + " could not be started (" + run.error + "): the entry is not signed";
        clean();
        return result;
    }
    if (run.status == Program_Status::Still_Running) {
        // Most likely waiting for a passphrase nobody can type here; it is our own child.
        ::kill(static_cast<pid_t>(run.id), SIGTERM);
        result.error = "ssh-keygen did not sign within " + std::to_string(limit_ms / 1000) +
                       " s (a key that needs a passphrase needs an ssh-agent): the entry is not signed";
        clean();
        return result;
    }
    // The folder is cleaned before the result is read, so no path returns with it left behind.
    const std::optional<std::string> armored = Read_File(message + ".sig");
    clean();
    if (!armored) {
        result.error = "ssh-keygen could not sign with " + key + ": the entry is not signed";
        return result;
    }
    std::string base64;
    std::size_t start = 0;
    // Armor rows starting with "-----" are dropped and the remaining rows joined into one base64
    // string.
    while (start < armored->size()) {
        std::size_t end = armored->find('\n', start);
        if (end == std::string::npos) end = armored->size();
        std::string_view row(armored->data() + start, end - start);
        if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
        if (!row.starts_with("-----")) base64 += row;
        start = end + 1;
    }
    // The base64 is only checked to decode here; its content is checked when the line is read
    // back.
    if (!Base64_Decode(base64)) {
        result.error = "ssh-keygen gave a signature that cannot be read: the entry is not signed";
        return result;
    }
    result.ok = true;
    result.sig = std::move(base64);
    return result;
}

// Each line: principals, an optional comma-separated options word, a key type, then the base64
// key.
Allowed_Signers Read_Allowed_Signers_Text(std::string_view text) {
    Allowed_Signers allowed;
    int number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view rest = text.substr(start, end - start);
        start = end + 1;
        ++number;
        if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
        const std::string_view first = Next_Word(rest);
        // Blank lines and lines starting with '#' are skipped.
        if (first.empty() || first.front() == '#') continue;
        Allowed_Signer signer;
        signer.line = number;
        signer.principals = Split_Commas(Unquoted(first));
        std::string_view word = Next_Word(rest);
        // A second word that is not a key type is taken as the options.
        if (!word.empty() && !Is_Key_Type(word)) {
            for (const std::string& option : Split_Commas(word)) {
                if (option == "cert-authority") signer.cert_authority = true;
                // 11 is the length of "namespaces=".
                if (option.starts_with("namespaces="))
                    signer.namespaces = Split_Commas(Unquoted(std::string_view(option).substr(11)));
            }
            word = Next_Word(rest);
        }
        const std::optional<std::string> blob = Base64_Decode(Next_Word(rest));
        // A bad line is recorded with its number and parsing goes on with the next.
        if (!Is_Key_Type(word) || !blob) {
            allowed.problems.push_back("line " + std::to_string(number) +
                                       ": not a principal and a public key");
            continue;
        }
        signer.key_blob = *blob;
        allowed.signers.push_back(std::move(signer));
    }
    return allowed;
}

// Returns an empty string when the signature verifies, otherwise the reason it does not.
std::string Check_Line_Signature(std::string_view signed_part, std::string_view sig, std::string_view user,
                                 const Allowed_Signers& allowed) {
    const std::optional<std::string> blob = Base64_Decode(sig);
    if (!blob) return "the signature is not base64";
    Wire_Reader reader(*blob);
    std::string_view magic, key, name_space, reserved, hash, signature;
    std::uint32_t version = 0;
    // SSHSIG layout: 6-byte magic, version 1, public key, namespace, reserved, hash name,
    // signature; trailing bytes are rejected.
    if (!reader.Take(6, magic) || magic != Sig_Magic || !reader.U32(version) || version != 1 ||
        !reader.String(key) || !reader.String(name_space) || !reader.String(reserved) ||
        !reader.String(hash) || !reader.String(signature) || !reader.Done())
        return "the signature is not an SSH signature";
    if (name_space != History_Sign_Namespace) return "the signature is not one of a history entry";
    bool allowed_key = false;
    // Certificate-authority lines never match, and a namespaces option must admit the history
    // namespace.
    for (const Allowed_Signer& signer : allowed.signers)
        if (!signer.cert_authority && signer.key_blob == key && Matches_List(signer.principals, user) &&
            (signer.namespaces.empty() || Matches_List(signer.namespaces, History_Sign_Namespace)))
            allowed_key = true;
    if (!allowed_key) return "signed with a key that is not allowed for " + std::string(user);
    Wire_Reader key_reader(key);
    std::string_view key_type, key_bytes;
    // An ssh-ed25519 key blob is its type name followed by the raw key bytes.
    if (!key_reader.String(key_type) || !key_reader.String(key_bytes) || !key_reader.Done())
        return "the signature's key cannot be read";
    if (key_type != "ssh-ed25519")
        return "signed with a " + std::string(key_type) + " key: only ssh-ed25519 signatures are checked";
    Wire_Reader signature_reader(signature);
    std::string_view signature_type, signature_bytes;
    if (!signature_reader.String(signature_type) || !signature_reader.String(signature_bytes) ||
        signature_type != "ssh-ed25519")
        return "the signature cannot be read";
    // The entry is hashed first; the signature covers the hash, not the line itself.
    const std::optional<std::string> digest = Digest(hash, signed_part);
    if (!digest) return "the signature's hash " + std::string(hash) + " is not known";
    // The signed data is the magic followed by namespace, reserved, hash name and digest, each
    // length-prefixed, the layout ssh-keygen signs.
    std::string data(Sig_Magic);
    Put_String(data, name_space);
    Put_String(data, reserved);
    Put_String(data, hash);
    Put_String(data, *digest);
    if (!Ed25519_Verifies(key_bytes, signature_bytes, data)) return "the signature does not verify";
    return {};
}

} // namespace cfr
