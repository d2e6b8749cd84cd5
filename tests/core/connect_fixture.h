#pragma once
// What the TLS and broker tests (and the connection benchmark) need: certificates and keys made
// with the openssl command, a real mosquitto broker on 127.0.0.1 with a generated configuration,
// and a socket that accepts connections and never answers. Nothing here talks to any other address.

#include "test_support.h"

#include <filesystem>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace cfr::test {

// Runs a program found in PATH, without a shell, in `folder`; output and errors go to `log`.
// The exit code, or -1 when it could not run.
int Run_Program(const std::vector<std::string>& args, const std::filesystem::path& folder,
                const std::filesystem::path& log);

// Made once per process in a temporary folder:
//   ca.pem / ca.key              the test CA (EC P-256)
//   other-ca.pem                 a CA that signed nothing here
//   server.pem / server.key      the broker, for 127.0.0.1 and localhost, signed by the CA
//   client.pem / client.key      the gateway (RSA 2048), signed by the CA
//   client-encrypted.key         client.key in PKCS#8 under Key_Password
//   client-legacy.key            client.key in the traditional encrypted form under Key_Password
//   other.key                    a key that belongs to no certificate
//   client-ca.pem                a client certificate that is itself a CA
//   expired.pem                  valid January 2020 only
//   future.pem                   valid from 2090
//   expiring.pem                 valid for 10 more days
//   expiring-tomorrow.pem        valid for less than one more day
class Tls_Fixture {
public:
    static constexpr const char* Key_Password = "gateway key secret";

    static const Tls_Fixture& Get();
    bool Ok() const { return error.empty(); }
    const std::string& Error() const { return error; }
    std::string Pem(const std::string& name) const;
    std::filesystem::path Path(const std::string& name) const { return dir.path() / name; }

private:
    Tls_Fixture();
    Temp_Dir dir;
    std::string error;
};

// A port on 127.0.0.1 that nothing listened on a moment ago.
int Free_Port();

// mosquitto with three listeners on 127.0.0.1: plain, TLS (the fixture's server certificate) and
// TLS requiring a client certificate signed by the CA. Anonymous clients are refused; User with
// Password may connect.
class Test_Broker {
public:
    static constexpr const char* User = "gateway";
    static constexpr const char* Password = "broker secret";
    static bool Installed(); // the mosquitto broker and mosquitto_passwd are there

    explicit Test_Broker(const Tls_Fixture& tls);
    ~Test_Broker();
    Test_Broker(const Test_Broker&) = delete;
    Test_Broker& operator=(const Test_Broker&) = delete;

    bool Running() const { return error.empty(); }
    std::string Error() const; // with the broker's log

    int plain_port = 0;
    int tls_port = 0;
    int client_certificate_port = 0;

private:
    bool Start(const Tls_Fixture& tls);
    void Stop();
    Temp_Dir dir;
    pid_t pid = -1;
    std::string error;
};

// Listens on 127.0.0.1 and never accepts: the system completes the TCP handshake, and nothing is
// ever said.
class Silent_Server {
public:
    Silent_Server();
    ~Silent_Server();
    Silent_Server(const Silent_Server&) = delete;
    Silent_Server& operator=(const Silent_Server&) = delete;
    int port = 0;

private:
    int fd = -1;
};

} // namespace cfr::test
