// The TLS check over certificates and keys that the openssl command made for this run.

#include "connect_fixture.h"
#include "core/connect/connect_texts.h"
#include "core/connect/tls_check.h"
#include "core/lang/text_table.h"

#include <ctime>
#include <functional>
#include <gtest/gtest.h>

namespace cfr {
namespace {

namespace ct = connect_text;

std::string With_Crlf(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Lines `first`..`last` (from 1) left out.
std::string Without_Lines(const std::string& text, int first, int last) {
    std::string out;
    int line = 1;
    for (const char c : text) {
        if (line < first || line > last) out += c;
        if (c == '\n') ++line;
    }
    return out;
}

std::string Replace_Line(const std::string& text, int number, const std::string& replacement) {
    std::string out;
    int line = 1;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start), ++line) {
        out += (line == number ? replacement : text.substr(start, end - start)) + '\n';
        start = end + 1;
    }
    return out + text.substr(start);
}

class Tls_Check_Test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tls.Ok()) << tls.Error();
        Fill_Default_Texts(texts);
    }
    // TLS with both authentications, every box filled as it should be.
    Tls_Values Full_Panel() const {
        Tls_Values values;
        values.enabled = values.server_auth = values.client_auth = true;
        values.server_certificate = tls.Pem("ca.pem");
        values.client_certificate = tls.Pem("client.pem");
        values.client_key = tls.Pem("client-encrypted.key");
        values.key_password = test::Tls_Fixture::Key_Password;
        return values;
    }
    Tls_Check Check(const Tls_Values& values) const { return Check_Tls(values, std::time(nullptr), texts); }
    static std::vector<int> Texts(const Check_Report& report, Step_Status status) {
        std::vector<int> found;
        for (const Check_Step& step : report.Steps())
            if (step.status == status) found.push_back(step.text);
        return found;
    }
    static std::string Sentence(const Check_Report& report, int text) {
        for (const Check_Step& step : report.Steps())
            if (step.text == text) return step.sentence;
        return "(no step " + std::to_string(text) + ")";
    }

    const test::Tls_Fixture& tls = test::Tls_Fixture::Get();
    Shared_State texts;
};

TEST_F(Tls_Check_Test, A_Full_Panel_Describes_Each_Certificate_And_The_Key) {
    const Tls_Check check = Check(Full_Panel());
    const Check_Report& report = check.report;
    EXPECT_EQ(Texts(report, Step_Status::Problem), std::vector<int>{});
    EXPECT_EQ(Texts(report, Step_Status::Warning), std::vector<int>{});
    EXPECT_EQ(Texts(report, Step_Status::Ok),
              (std::vector<int>{ct::Certificate_Info, ct::Certificate_Info, ct::Key_Info, ct::Key_Matches}));
    const std::string server = report.Steps()[0].sentence;
    for (const char* part : {"Server Certificate: subject O=CFR117 Tests, CN=CFR117 Test CA;",
                             "issuer O=CFR117 Tests, CN=CFR117 Test CA;", "UTC to ", "; a CA certificate;",
                             "key EC P-256, 256 bits."})
        EXPECT_NE(server.find(part), std::string::npos) << part << " in " << server;
    const std::string client = report.Steps()[1].sentence;
    for (const char* part : {"Client Certificate: subject O=Plant North, CN=gateway-01;",
                             "not a CA certificate", "key RSA, 2048 bits."})
        EXPECT_NE(client.find(part), std::string::npos) << part << " in " << client;
    EXPECT_EQ(Sentence(report, ct::Key_Info), "Client Key: key RSA, 2048 bits.");
    EXPECT_EQ(Sentence(report, ct::Key_Matches), "Client Key belongs to Client Certificate.");
    // What the broker test hands on: the blocks themselves and the password.
    EXPECT_EQ(check.material.ca_certificate, tls.Pem("ca.pem"));
    EXPECT_EQ(check.material.client_certificate, tls.Pem("client.pem"));
    EXPECT_EQ(check.material.client_key, tls.Pem("client-encrypted.key"));
    EXPECT_EQ(check.material.key_password, test::Tls_Fixture::Key_Password);
}

TEST_F(Tls_Check_Test, Cr_Lf_Reads_As_Lf) {
    Tls_Values values = Full_Panel();
    const Check_Report lf = Check(values).report;
    values.server_certificate = With_Crlf(values.server_certificate);
    values.client_certificate = With_Crlf(values.client_certificate);
    values.client_key = With_Crlf(values.client_key);
    const Tls_Check crlf = Check(values);
    ASSERT_EQ(crlf.report.Steps().size(), lf.Steps().size());
    for (std::size_t i = 0; i < lf.Steps().size(); ++i)
        EXPECT_EQ(crlf.report.Steps()[i].sentence, lf.Steps()[i].sentence);
    // The legacy encrypted key's headers survive the line ends too.
    values.client_key = With_Crlf(tls.Pem("client-legacy.key"));
    EXPECT_EQ(Texts(Check(values).report, Step_Status::Problem), std::vector<int>{});
}

TEST_F(Tls_Check_Test, Every_Problem_With_Its_Sentence) {
    const std::string ca = tls.Pem("ca.pem");
    const struct {
        const char* name;
        std::function<void(Tls_Values&)> change;
        int text;
        const char* part; // a piece of the sentence
    } cases[] = {
        {"server box empty", [](Tls_Values& v) { v.server_certificate = " \n"; }, ct::Box_Empty,
         "Server Certificate is empty although Server Authentication is on."},
        {"client certificate empty", [](Tls_Values& v) { v.client_certificate.clear(); }, ct::Box_Empty,
         "Client Certificate is empty although Client Authentication is on."},
        {"key empty", [](Tls_Values& v) { v.client_key.clear(); }, ct::Box_Empty,
         "Client Key is empty although Client Authentication is on."},
        {"no PEM at all", [](Tls_Values& v) { v.server_certificate = "paste the broker's CA here"; },
         ct::No_Pem_Block, "-----BEGIN CERTIFICATE----- is missing"},
        {"a line that is not base64, after two lines of prose",
         [&](Tls_Values& v) {
             v.server_certificate = "Broker CA\nvalid until 2034\n" + Replace_Line(ca, 3, "not*base64");
         },
         ct::Pem_Bad_Line, "Server Certificate, line 5:"},
        {"no END line", [&](Tls_Values& v) { v.server_certificate = ca.substr(0, ca.rfind("-----END")); },
         ct::Pem_Unterminated, "Server Certificate, line 1: -----BEGIN CERTIFICATE----- has no matching"},
        {"lines missing from the middle",
         [&](Tls_Values& v) { v.server_certificate = Without_Lines(ca, 3, 5); }, ct::Certificate_Unreadable,
         "Server Certificate, line 1: the certificate cannot be read ("},
        {"a key in a certificate box", [&](Tls_Values& v) { v.client_certificate = tls.Pem("client.key"); },
         ct::Not_A_Certificate,
         "Client Certificate, line 1: -----BEGIN PRIVATE KEY----- is not a certificate."},
        {"a certificate in the key box", [&](Tls_Values& v) { v.client_key = tls.Pem("client.pem"); },
         ct::Not_A_Key, "Client Key, line 1: -----BEGIN CERTIFICATE----- is not a private key."},
        {"expired",
         [&](Tls_Values& v) {
             v.client_certificate = tls.Pem("expired.pem");
             v.client_key = tls.Pem("dated.key");
         },
         ct::Expired, "Client Certificate has expired: it was valid until 2020-02-01 00:00:00 UTC."},
        {"not valid yet",
         [&](Tls_Values& v) {
             v.client_certificate = tls.Pem("future.pem");
             v.client_key = tls.Pem("dated.key");
         },
         ct::Not_Yet_Valid, "Client Certificate is not valid yet: it is valid from 2090-01-01 00:00:00 UTC."},
        {"encrypted key, no password", [](Tls_Values& v) { v.key_password.clear(); }, ct::Key_Needs_Password,
         "Client Key is encrypted and Client Key Password is empty."},
        {"wrong password", [](Tls_Values& v) { v.key_password = "gateway key secreT"; },
         ct::Key_Wrong_Password,
         "Client Key cannot be decrypted with Client Key Password: the password is wrong ("},
        {"wrong password, legacy encryption",
         [&](Tls_Values& v) {
             v.client_key = tls.Pem("client-legacy.key");
             v.key_password = "wrong";
         },
         ct::Key_Wrong_Password, "the password is wrong ("},
        {"legacy encryption, no password",
         [&](Tls_Values& v) {
             v.client_key = tls.Pem("client-legacy.key");
             v.key_password.clear();
         },
         ct::Key_Needs_Password, "Client Key is encrypted"},
        {"a key of another certificate", [&](Tls_Values& v) { v.client_key = tls.Pem("other.key"); },
         ct::Key_Mismatch, "Client Key does not belong to Client Certificate: their public keys differ."},
        {"a client certificate that is a CA",
         [&](Tls_Values& v) {
             v.client_certificate = tls.Pem("client-ca.pem");
             v.client_key = tls.Pem("dated.key");
         },
         ct::Client_Is_Ca, "Client Certificate is a CA certificate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tls_Values values = Full_Panel();
        c.change(values);
        const Check_Report report = Check(values).report;
        EXPECT_EQ(Texts(report, Step_Status::Problem), std::vector<int>{c.text});
        EXPECT_NE(Sentence(report, c.text).find(c.part), std::string::npos) << Sentence(report, c.text);
    }
}

TEST_F(Tls_Check_Test, Warnings_Leave_The_Material_Usable) {
    Tls_Values values = Full_Panel();
    values.server_certificate = tls.Pem("ca.pem") + "\n" + tls.Pem("other-ca.pem");
    values.client_certificate = tls.Pem("expiring.pem");
    values.client_key = tls.Pem("dated.key") + tls.Pem("other.key");
    values.key_password.clear();
    const Tls_Check check = Check(values);
    EXPECT_EQ(Texts(check.report, Step_Status::Problem), std::vector<int>{});
    EXPECT_EQ(Texts(check.report, Step_Status::Warning),
              (std::vector<int>{ct::Several_Certificates, ct::Expires_Soon, ct::Several_Keys}));
    EXPECT_EQ(Sentence(check.report, ct::Several_Certificates),
              "Server Certificate holds 2 certificates; only the first (O=CFR117 Tests, CN=CFR117 Test CA) "
              "is used.");
    EXPECT_NE(Sentence(check.report, ct::Expires_Soon).find("Client Certificate expires in 10 days, on "),
              std::string::npos);
    values.client_certificate = tls.Pem("expiring-tomorrow.pem");
    EXPECT_NE(
        Sentence(Check(values).report, ct::Expires_Soon).find("Client Certificate expires in 1 day, on "),
        std::string::npos)
        << Sentence(Check(values).report, ct::Expires_Soon);
    EXPECT_EQ(Sentence(check.report, ct::Several_Keys),
              "Client Key holds 2 keys; only the first (line 1) is used.");
    // Only the first block of each box goes on.
    EXPECT_EQ(check.material.ca_certificate, tls.Pem("ca.pem"));
    EXPECT_EQ(check.material.client_key, tls.Pem("dated.key"));
}

TEST_F(Tls_Check_Test, Only_Switches_That_Are_On_Are_Checked) {
    Tls_Values values;
    values.server_certificate = values.client_certificate = values.client_key = "garbage";
    EXPECT_EQ(Texts(Check(values).report, Step_Status::Ok), std::vector<int>{ct::Tls_Off});
    values.enabled = true;
    EXPECT_EQ(Texts(Check(values).report, Step_Status::Ok), std::vector<int>{ct::Tls_No_Authentication});
    values.server_auth = true;
    values.server_certificate = tls.Pem("ca.pem");
    const Tls_Check server_only = Check(values);
    EXPECT_EQ(Texts(server_only.report, Step_Status::Problem), std::vector<int>{});
    EXPECT_EQ(server_only.material.client_key, "");
    values.server_auth = false;
    values.client_auth = true;
    values.client_certificate = tls.Pem("client.pem");
    values.client_key = tls.Pem("client.key");
    const Tls_Check client_only = Check(values);
    EXPECT_EQ(Texts(client_only.report, Step_Status::Problem), std::vector<int>{});
    EXPECT_EQ(client_only.material.ca_certificate, "");
}

TEST(Tls_Values_Of, Reads_The_Tls_Panel_From_The_Parameters) {
    Par_Values values = Par_Defaults();
    values[Par("TLS_Enable")] = "1";
    values[Par("TLS_En_Client_Auth")] = "1";
    values[Par("TLS_Client_Auth_Key")] = "key";
    values[Par("TLS_Client_Auth_Key_Password")] = "pw";
    const Tls_Values tls = Tls_Values_Of(values);
    EXPECT_TRUE(tls.enabled);
    EXPECT_FALSE(tls.server_auth);
    EXPECT_TRUE(tls.client_auth);
    EXPECT_EQ(tls.client_key, "key");
    EXPECT_EQ(tls.key_password, "pw");
}

} // namespace
} // namespace cfr
