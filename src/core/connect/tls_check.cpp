/*
 * Turns the TLS switches and the pasted PEM boxes into a Check_Report and the material the gateway
 * will use. Check_Tls checks the server certificate box, then the client certificate box and the
 * key box. Each box is scanned as PEM, refused on a wrong label or a scan fault, and its first
 * block is parsed with OpenSSL, with sentences that name the boxes by their captions. The parsed
 * client certificate is passed to the key check so that the key can be matched against its public
 * key. A helper returns empty material as soon as it reports a problem.
 */
#include "core/connect/tls_check.h"

#include "core/app/text_util.h"
#include "core/connect/connect_texts.h"
#include "core/connect/openssl_util.h"
#include "core/connect/pem_text.h"
#include "core/lang/count_texts.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <array>

namespace cfr {
namespace {

namespace ct = connect_text;
using enum Step_Status;

constexpr std::int64_t Seconds_Per_Day = 86400;

// Labels accepted in the key box: plain and encrypted PKCS#8, and the traditional RSA, EC and DSA
// forms.
constexpr std::array<std::string_view, 5> Key_Labels = {
    "PRIVATE KEY", "ENCRYPTED PRIVATE KEY", "RSA PRIVATE KEY", "EC PRIVATE KEY", "DSA PRIVATE KEY"};
// `openssl ecparam -genkey` writes the curve before the key; it is no key and no problem.
constexpr std::string_view Ec_Parameters = "EC PARAMETERS";

bool Is_Key_Label(std::string_view label) {
    return std::find(Key_Labels.begin(), Key_Labels.end(), label) != Key_Labels.end();
}

// The boxes and switches the sentences name, by their captions in the window.
struct Names {
    std::string server_auth, server_certificate, client_auth, client_certificate, client_key, key_password;
};

// The captions are looked up once per check from the report's text table, so every sentence names
// the boxes as the window labels them.
Names Names_Of(const Check_Report& report) {
    return {report.Text(ct::Caption_Server_Auth), report.Text(ct::Caption_Server_Certificate),
            report.Text(ct::Caption_Client_Auth), report.Text(ct::Caption_Client_Certificate),
            report.Text(ct::Caption_Client_Key),  report.Text(ct::Caption_Client_Key_Password)};
}

// Reports a fault of the scan; true when there was one.
bool Report_Fault(Check_Report& report, const Pem_Scan& scan, const std::string& box) {
    switch (scan.fault) {
    case Pem_Fault::None:
        return false;
    // Only the unterminated fault names the block's label; a bad line gives only the box and the
    // line.
    case Pem_Fault::Unterminated:
        report.Add(Problem, ct::Pem_Unterminated, {box, std::to_string(scan.fault_line), scan.fault_label});
        return true;
    case Pem_Fault::Bad_Line:
        report.Add(Problem, ct::Pem_Bad_Line, {box, std::to_string(scan.fault_line)});
        return true;
    }
    return false;
}

std::string Key_Description(const Check_Report& report, EVP_PKEY* key) {
    return report.Text(ct::Key_Size, {Key_Type_Name(key), std::to_string(EVP_PKEY_get_bits(key))});
}

struct Certificate_Box {
    X509_Ptr certificate; // the first certificate, when it could be read
    std::string pem;      // its block
};

// One certificate box: its first certificate described and checked for its dates.
Certificate_Box Check_Certificate_Box(Check_Report& report, const std::string& text, const std::string& box,
                                      const std::string& switch_name, std::int64_t now) {
    // The switch caption is passed so that the sentence can name the switch that made this box
    // required.
    if (Is_Blank(text)) {
        report.Add(Problem, ct::Box_Empty, {box, switch_name});
        return {};
    }
    const Pem_Scan scan = Scan_Pem(text);
    // Labels are checked before the scan fault, so a key pasted into a certificate box is named
    // even when a later block is broken.
    for (const Pem_Block& block : scan.blocks)
        if (block.label != "CERTIFICATE") {
            report.Add(Problem, ct::Not_A_Certificate, {box, std::to_string(block.line), block.label});
            return {};
        }
    if (Report_Fault(report, scan, box)) return {};
    if (scan.blocks.empty()) {
        report.Add(Problem, ct::No_Pem_Block, {box, "CERTIFICATE"});
        return {};
    }
    const Pem_Block& first = scan.blocks.front();
    // The error queue is kept per thread, and clearing it keeps a stale error from an earlier call
    // out of the reason reported below.
    Clear_OpenSSL_Errors();
    const Bio_Ptr bio = Memory_Bio(first.text);
    X509_Ptr certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    if (!certificate) {
        report.Add(Problem, ct::Certificate_Unreadable, {box, std::to_string(first.line), OpenSSL_Reason()});
        return {};
    }
    X509* cert = certificate.get();
    const std::string subject = Name_Text(X509_get_subject_name(cert));
    const std::string not_before = Time_Text(X509_get0_notBefore(cert));
    const std::string not_after = Time_Text(X509_get0_notAfter(cert));
    report.Add(Ok, ct::Certificate_Info,
               {box, subject, Name_Text(X509_get_issuer_name(cert)), not_before, not_after,
                report.Text(Is_Ca_Certificate(cert) ? ct::Is_Ca : ct::Not_Ca),
                Key_Description(report, X509_get0_pubkey(cert))});
    // Only the first certificate is described and dated; any further blocks get only this warning.
    if (scan.blocks.size() > 1)
        report.Add(Warning, ct::Several_Certificates, {box, std::to_string(scan.blocks.size()), subject});

    const std::int64_t from = Time_Seconds(X509_get0_notBefore(cert));
    const std::int64_t until = Time_Seconds(X509_get0_notAfter(cert));
    // Validity is compared in whole seconds against the caller's now, with from and until taken
    // from the same notBefore and notAfter shown in the sentences.
    if (now < from) {
        report.Add(Problem, ct::Not_Yet_Valid, {box, not_before});
    } else if (now > until) {
        report.Add(Problem, ct::Expired, {box, not_after});
    } else if (until - now < Expiry_Warning_Days * Seconds_Per_Day) {
        // The time left is rounded up to whole days. For example, 36 hours left gives (129600 +
        // 86399) / 86400 = 2 days, and the count picks the singular or plural sentence.
        const std::int64_t days = (until - now + Seconds_Per_Day - 1) / Seconds_Per_Day;
        report.Add_As(Warning, ct::Expires_Soon, Count_Text_Index(ct::Expires_Soon, days),
                      {box, std::to_string(days), not_after});
    }
    return {std::move(certificate), first.text};
}

struct Password_Use {
    const std::string* password;
    bool asked = false;
};

// OpenSSL's password callback. It copies at most `size` bytes of the password, with no terminator,
// and returns that length, so a longer password is cut to the buffer.
int Give_Password(char* buffer, int size, int, void* user) {
    auto* use = static_cast<Password_Use*>(user);
    use->asked = true;
    const int length =
        static_cast<int>(std::min<std::size_t>(use->password->size(), static_cast<std::size_t>(size)));
    std::copy_n(use->password->data(), length, buffer);
    return length;
}

// The key box: its first key decrypted, described and matched against the client certificate.
std::string Check_Key_Box(Check_Report& report, const Tls_Values& values, const Names& names,
                          X509* certificate) {
    const std::string& box = names.client_key;
    if (Is_Blank(values.client_key)) {
        report.Add(Problem, ct::Box_Empty, {box, names.client_auth});
        return {};
    }
    const Pem_Scan scan = Scan_Pem(values.client_key);
    std::vector<const Pem_Block*> keys;
    for (const Pem_Block& block : scan.blocks) {
        // EC PARAMETERS blocks are skipped: they are neither counted as keys nor refused.
        if (block.label == Ec_Parameters) continue;
        if (!Is_Key_Label(block.label)) {
            report.Add(Problem, ct::Not_A_Key, {box, std::to_string(block.line), block.label});
            return {};
        }
        keys.push_back(&block);
    }
    if (Report_Fault(report, scan, box)) return {};
    if (keys.empty()) {
        report.Add(Problem, ct::No_Pem_Block, {box, "PRIVATE KEY"});
        return {};
    }
    if (keys.size() > 1)
        report.Add(Warning, ct::Several_Keys,
                   {box, std::to_string(keys.size()), std::to_string(keys.front()->line)});

    const Pem_Block& first = *keys.front();
    // Both an encrypted PKCS#8 block and a traditional key with a Proc-Type ENCRYPTED header need
    // a password, and an empty password box is reported before OpenSSL is called.
    const bool encrypted = first.label == "ENCRYPTED PRIVATE KEY" || first.encrypted_header;
    if (encrypted && values.key_password.empty()) {
        report.Add(Problem, ct::Key_Needs_Password, {box, names.key_password});
        return {};
    }
    Clear_OpenSSL_Errors();
    const Bio_Ptr bio = Memory_Bio(first.text);
    Password_Use password{&values.key_password};
    const Key_Ptr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, Give_Password, &password));
    // For an encrypted key, any read failure is worded as a wrong password, with OpenSSL's reason
    // attached.
    if (!key) {
        if (encrypted)
            report.Add(Problem, ct::Key_Wrong_Password, {box, names.key_password, OpenSSL_Reason()});
        else
            report.Add(Problem, ct::Key_Unreadable, {box, std::to_string(first.line), OpenSSL_Reason()});
        return {};
    }
    report.Add(Ok, ct::Key_Info, {box, Key_Description(report, key.get())});
    if (certificate) {
        // EVP_PKEY_eq returns 1 only for equal keys; both 0 and a negative result count as a
        // mismatch.
        if (EVP_PKEY_eq(X509_get0_pubkey(certificate), key.get()) == 1)
            report.Add(Ok, ct::Key_Matches, {box, names.client_certificate});
        else
            report.Add(Problem, ct::Key_Mismatch, {box, names.client_certificate});
    }
    return first.text;
}

} // namespace

Tls_Values Tls_Values_Of(const Par_Values& values) {
    Tls_Values tls;
    tls.enabled = Par_Flag(values, Par("TLS_Enable"));
    tls.server_auth = Par_Flag(values, Par("TLS_En_Server_Auth"));
    tls.client_auth = Par_Flag(values, Par("TLS_En_Client_Auth"));
    tls.server_certificate = Par_Text(values, Par("TLS_Server_Auth_Certificate"));
    tls.client_certificate = Par_Text(values, Par("TLS_Client_Auth_Certificate"));
    tls.client_key = Par_Text(values, Par("TLS_Client_Auth_Key"));
    tls.key_password = Par_Text(values, Par("TLS_Client_Auth_Key_Password"));
    return tls;
}

Tls_Check Check_Tls(const Tls_Values& values, std::int64_t now, const Shared_State& texts) {
    Tls_Check check{Check_Report(texts), {}};
    Check_Report& report = check.report;
    // When TLS is off, or both authentications are off, the report is a single Ok line and the
    // material stays empty, with no box checked.
    if (!values.enabled) {
        report.Add(Ok, ct::Tls_Off);
        return check;
    }
    if (!values.server_auth && !values.client_auth) {
        report.Add(Ok, ct::Tls_No_Authentication);
        return check;
    }
    const Names names = Names_Of(report);
    // Only the PEM block of the server certificate is kept; its parsed certificate ends with this
    // statement.
    if (values.server_auth)
        check.material.ca_certificate =
            Check_Certificate_Box(report, values.server_certificate, names.server_certificate,
                                  names.server_auth, now)
                .pem;
    if (values.client_auth) {
        Certificate_Box client = Check_Certificate_Box(report, values.client_certificate,
                                                       names.client_certificate, names.client_auth, now);
        // A client certificate flagged as a CA is reported as a problem, but its PEM is still
        // passed on as material.
        if (client.certificate && Is_Ca_Certificate(client.certificate.get()))
            report.Add(Problem, ct::Client_Is_Ca, {names.client_certificate});
        check.material.client_certificate = client.pem;
        // The certificate is null when its box failed, and the key is then checked without the
        // match step.
        check.material.client_key = Check_Key_Box(report, values, names, client.certificate.get());
        // The password is copied whether or not the key needed it or could be read.
        check.material.key_password = values.key_password;
    }
    return check;
}

} // namespace cfr
