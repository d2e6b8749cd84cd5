// The TLS check of a full panel (CA certificate, client certificate, encrypted client key) beside
// OpenSSL alone reading the same three blocks; and the whole connection test against a local
// mosquitto (plain, and TLS with both authentications) beside a bare libmosquitto connect and
// disconnect to the same broker. The broker is started here on 127.0.0.1 with the test fixture.

#include "connect_fixture.h"
#include "core/connect/broker_test.h"
#include "core/connect/mosquitto_client.h"
#include "core/connect/tls_check.h"
#include "core/lang/text_table.h"

#include "bench_texts.h"

#include <benchmark/benchmark.h>
#include <ctime>
#include <mosquitto.h>
#include <openssl/pem.h>

namespace {

using cfr::test::Test_Broker;
using cfr::test::Tls_Fixture;

using cfr::bench::Texts;

// Turns on TLS, server authentication and client authentication together, and fills in the
// fixture's CA certificate, client certificate and encrypted client key with its password. The
// check must therefore decrypt the key, just as the OpenSSL baseline does.
cfr::Tls_Values Full_Panel(const Tls_Fixture& tls) {
    cfr::Tls_Values values;
    values.enabled = values.server_auth = values.client_auth = true;
    values.server_certificate = tls.Pem("ca.pem");
    values.client_certificate = tls.Pem("client.pem");
    values.client_key = tls.Pem("client-encrypted.key");
    values.key_password = Tls_Fixture::Key_Password;
    return values;
}

// Password callback in OpenSSL's pem_password_cb form. It copies at most `size` bytes of the
// fixture password into `buffer` and returns the number copied. It writes no terminator and
// ignores the read/write flag and user data. For example, a 10-character password with a 1024-byte
// buffer copies 10 bytes and returns 10.
int Give_Password(char* buffer, int size, int, void*) {
    const std::string password = Tls_Fixture::Key_Password;
    const int length = std::min(size, static_cast<int>(password.size()));
    std::copy_n(password.data(), length, buffer);
    return length;
}

// The floor for the TLS check: OpenSSL parsing the two certificates and decrypting the key from
// memory, with none of the panel's own steps.
void BM_Baseline_OpenSSL_Reads_The_Three_Blocks(benchmark::State& state) {
    const Tls_Fixture& tls = Tls_Fixture::Get();
    // If the fixture could not make its files, there is nothing to measure, so the benchmark is
    // marked skipped.
    if (!tls.Ok()) return state.SkipWithError(tls.Error().c_str());
    const cfr::Tls_Values values = Full_Panel(tls);
    for (auto _ : state) {
        for (const std::string* text : {&values.server_certificate, &values.client_certificate}) {
            BIO* bio = BIO_new_mem_buf(text->data(), static_cast<int>(text->size()));
            // Each certificate is parsed and freed at once; only the parse cost matters here.
            X509_free(PEM_read_bio_X509(bio, nullptr, nullptr, nullptr));
            BIO_free(bio);
        }
        BIO* bio = BIO_new_mem_buf(values.client_key.data(), static_cast<int>(values.client_key.size()));
        // Give_Password supplies the password so OpenSSL can decrypt the encrypted key, the
        // costliest of the three reads.
        EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, Give_Password, nullptr);
        benchmark::DoNotOptimize(key);
        EVP_PKEY_free(key);
        BIO_free(bio);
    }
}
BENCHMARK(BM_Baseline_OpenSSL_Reads_The_Three_Blocks)->Unit(benchmark::kMillisecond);

void BM_Tls_Check_Full_Panel(benchmark::State& state) {
    const Tls_Fixture& tls = Tls_Fixture::Get();
    if (!tls.Ok()) return state.SkipWithError(tls.Error().c_str());
    const cfr::Tls_Values values = Full_Panel(tls);
    for (auto _ : state) {
        // The current time is passed so the certificates' validity is judged at the moment of the
        // run.
        const cfr::Tls_Check check = cfr::Check_Tls(values, std::time(nullptr), Texts());
        // A panel with a problem would time an error path rather than the full check, so the run
        // stops with an error instead.
        if (check.report.Has(cfr::Step_Status::Problem))
            return state.SkipWithError("the panel has a problem");
        benchmark::DoNotOptimize(check.material.client_key.data());
    }
}
BENCHMARK(BM_Tls_Check_Full_Panel)->Unit(benchmark::kMillisecond);

// The broker, started once for every benchmark here and stopped at the end of the run.
const Test_Broker* Broker(benchmark::State& state) {
    if (!Test_Broker::Installed()) {
        state.SkipWithError("the mosquitto broker is not installed");
        return nullptr;
    }
    // A function-local static, built by the first benchmark that gets past the installed check and
    // shared by every later one. If its start failed, every later benchmark skips with the same
    // error.
    static const std::unique_ptr<Test_Broker> broker = std::make_unique<Test_Broker>(Tls_Fixture::Get());
    if (!broker->Running()) {
        state.SkipWithError(broker->Error().c_str());
        return nullptr;
    }
    return broker.get();
}

// libmosquitto alone: connect, wait for the CONNACK, disconnect; with TLS the files of the fixture.
void Bare_Connect(benchmark::State& state, bool tls) {
    const Test_Broker* broker = Broker(state);
    if (!broker) return;
    const Tls_Fixture& fixture = Tls_Fixture::Get();
    // Must come before the first mosquitto_new; the library is not cleaned up here.
    mosquitto_lib_init();
    for (auto _ : state) {
        bool answered = false;
        // A new client each iteration, so the timing includes creating and destroying the handle.
        // `answered` is passed as user data, and the connect callback sets it when the CONNACK
        // arrives.
        mosquitto* handle = mosquitto_new("bench-bare", true, &answered);
        mosquitto_username_pw_set(handle, Test_Broker::User, Test_Broker::Password);
        mosquitto_connect_callback_set(handle,
                                       [](mosquitto*, void* flag, int) { *static_cast<bool*>(flag) = true; });
        // With TLS, the baseline passes file paths and the unencrypted client.key, so no password
        // callback is needed. It connects to the port that requires a client certificate.
        if (tls)
            mosquitto_tls_set(handle, fixture.Path("ca.pem").c_str(), nullptr,
                              fixture.Path("client.pem").c_str(), fixture.Path("client.key").c_str(),
                              nullptr);
        const int port = tls ? broker->client_certificate_port : broker->plain_port;
        // A failed connect frees the handle first, then ends the whole benchmark.
        if (mosquitto_connect(handle, "127.0.0.1", port, 60) != MOSQ_ERR_SUCCESS) {
            mosquitto_destroy(handle);
            return state.SkipWithError("no connection");
        }
        // Services the socket in steps of up to 50 ms until the callback fires. A loop error ends
        // the wait without an answer, and the iteration still counts.
        while (!answered && mosquitto_loop(handle, 50, 1) == MOSQ_ERR_SUCCESS) {
        }
        mosquitto_disconnect(handle);
        // One more pass of up to 10 ms gives the queued DISCONNECT a chance to be sent before the
        // handle is destroyed.
        mosquitto_loop(handle, 10, 1);
        mosquitto_destroy(handle);
    }
}

void BM_Baseline_Bare_Libmosquitto_Plain(benchmark::State& state) {
    Bare_Connect(state, false);
}
BENCHMARK(BM_Baseline_Bare_Libmosquitto_Plain)->Unit(benchmark::kMillisecond);

void BM_Baseline_Bare_Libmosquitto_Tls_Client_Certificate(benchmark::State& state) {
    Bare_Connect(state, true);
}
BENCHMARK(BM_Baseline_Bare_Libmosquitto_Tls_Client_Certificate)->Unit(benchmark::kMillisecond);

// Times the program's own connection test. It starts from the default parameters and overrides
// only the broker, login and, with TLS, the panel fields.
void Connection_Test(benchmark::State& state, bool tls) {
    const Test_Broker* broker = Broker(state);
    if (!broker) return;
    const Tls_Fixture& fixture = Tls_Fixture::Get();
    cfr::Par_Values values = cfr::Par_Defaults();
    // Writes `text` into the slot whose index Find_Par returns for `element`.
    const auto set = [&](const char* element, const std::string& text) {
        values[static_cast<std::size_t>(cfr::Find_Par(element))] = text;
    };
    set("MQTT_Server_URL", "127.0.0.1");
    set("MQTT_Server_Port", std::to_string(tls ? broker->client_certificate_port : broker->plain_port));
    set("MQTT_Client_ID", "bench-gateway");
    set("MQTT_Keep_Alive", "60");
    set("MQTT_Clean_Session", "1");
    set("MQTT_Username", Test_Broker::User);
    set("MQTT_Password", Test_Broker::Password);
    if (tls) {
        // The TLS fields get the PEM texts themselves, with the encrypted key and its password, as
        // the panel holds them. This differs from Bare_Connect, which passes file paths.
        const cfr::Tls_Values panel = Full_Panel(fixture);
        set("TLS_Enable", "1");
        set("TLS_En_Server_Auth", "1");
        set("TLS_Server_Auth_Certificate", panel.server_certificate);
        set("TLS_En_Client_Auth", "1");
        set("TLS_Client_Auth_Certificate", panel.client_certificate);
        set("TLS_Client_Auth_Key", panel.client_key);
        set("TLS_Client_Auth_Key_Password", panel.key_password);
    }
    // A stop flag that stays false, so no test is ever cancelled.
    const std::atomic<bool> never{false};
    for (auto _ : state) {
        // A fresh client for each test, as for the bare connect.
        cfr::Mosquitto_Client client;
        const cfr::Connection_Report report =
            cfr::Test_Connection(values, {}, client, never, std::time(nullptr), Texts());
        // On failure, the last step's sentence explains why, and that sentence becomes the skip
        // message.
        if (!report.connected) return state.SkipWithError(report.checks.Steps().back().sentence.c_str());
    }
}

void BM_Connection_Test_Plain(benchmark::State& state) {
    Connection_Test(state, false);
}
BENCHMARK(BM_Connection_Test_Plain)->Unit(benchmark::kMillisecond);

void BM_Connection_Test_Tls_Both_Authentications(benchmark::State& state) {
    Connection_Test(state, true);
}
BENCHMARK(BM_Connection_Test_Tls_Both_Authentications)->Unit(benchmark::kMillisecond);

} // namespace
