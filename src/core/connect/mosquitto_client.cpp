/*
 * Makes one MQTT connection to a broker through libmosquitto and reports how far it got. Connect
 * first looks up a host name on a detached thread and polls the shared Lookup every 50 ms for a
 * cancel or the deadline. It then builds the mosquitto handle, sets the credentials and the will,
 * and takes an OpenSSL context from Tls_Context. It drives mosquitto_loop in short steps until a
 * CONNACK arrives, a call fails or time runs out. The callbacks write into a Session that outlives
 * the handle and the context, and Classify_Failure turns the last library code, errno and the TLS
 * traces in that Session into a Broker_Outcome.
 */
#include "core/connect/mosquitto_client.h"

#include "core/connect/openssl_util.h"
#include "core/connect/private_files.h"

#include <mosquitto.h>
#include <openssl/err.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <sys/socket.h>
#include <thread>

namespace cfr {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Waits are cut into steps this long, so a cancel is seen within one step.
constexpr int Step_Ms = 50;
// How long the DISCONNECT may take to leave.
constexpr int Disconnect_Steps = 5;

// mosquitto_lib_init and _cleanup are process-wide: once, for the life of the process. (The
// library also sets SIGPIPE to be ignored, so a closed socket is an error, not a signal.)
void Use_Library() {
    struct Library {
        Library() { mosquitto_lib_init(); }
        ~Library() { mosquitto_lib_cleanup(); }
    };
    // A function-local static: it is built on the first call (safely, even from several threads at
    // once) and destroyed at process exit.
    static Library library;
}

std::int64_t Elapsed_Us(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
}

// The buffer is sized for an IPv6 address, so either parse fits. A bracketed form such as "[::1]"
// parses as neither and would be treated as a name.
bool Is_Address(const std::string& host) {
    unsigned char buffer[sizeof(in6_addr)];
    return ::inet_pton(AF_INET, host.c_str(), buffer) == 1 ||
           ::inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

// What the callbacks of one connection learn. Lives longer than the library's objects.
struct Session {
    bool connack_received = false;
    // Stays -1 until On_Connect runs. Connect reads it only after connack_received is set.
    int connack = -1;
    bool disconnected = false;
    // Held here because OpenSSL's password callback reaches it through the context's userdata
    // pointer while the key file is loaded.
    std::string key_password;
    bool handshake_done = false;
    bool server_answered = false;
    std::string tls_error;
    std::string verify_error;
    std::string alert_received;
};

// Any CONNACK ends Connect's wait, whatever its code. A nonzero code is the broker's refusal,
// which Classify_Failure reports first.
void On_Connect(mosquitto*, void* user, int code) {
    auto* session = static_cast<Session*>(user);
    session->connack_received = true;
    session->connack = code;
}

// Only the wait after the DISCONNECT looks at this flag.
void On_Disconnect(mosquitto*, void* user, int) {
    static_cast<Session*>(user)->disconnected = true;
}

// libmosquitto logs OpenSSL's errors as "OpenSSL Error[0]: error:0A000086:SSL routines::certificate
// verify failed"; the reason is what follows the last colon.
void On_Log(mosquitto*, void* user, int, const char* line) {
    auto* session = static_cast<Session*>(user);
    const std::string_view text = line;
    // Only the first OpenSSL line is kept; later ones are ignored. For "...SSL
    // routines::certificate verify failed" the kept text is "certificate verify failed". A line
    // without a colon is kept whole.
    if (!session->tls_error.empty() || !text.starts_with("OpenSSL Error")) return;
    const std::size_t colon = text.rfind(':');
    session->tls_error = std::string(colon == std::string_view::npos ? text : text.substr(colon + 1));
}

// Finds the Session through the context's app data set in Tls_Context. Reaching the state after
// the ServerHello means the broker answered the handshake at all.
void On_Tls_Event(const SSL* ssl, int where, int value) {
    auto* session = static_cast<Session*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
    if (!session) return;
    if (where & SSL_CB_HANDSHAKE_DONE) session->handshake_done = true;
    if ((where & SSL_CB_LOOP) && SSL_get_state(ssl) == TLS_ST_CR_SRVR_HELLO) session->server_answered = true;
    if (!(where & SSL_CB_ALERT)) return;
    // SSL_alert_type_string gives "F" for a fatal alert, so warnings are skipped. An alert this
    // side writes is recorded only with a failed verify result.
    if (where & SSL_CB_READ) {
        // The broker's own reason for ending the handshake ("certificate required", "unknown CA").
        if (session->alert_received.empty() && SSL_alert_type_string(value)[0] == 'F')
            session->alert_received = SSL_alert_desc_string_long(value);
    } else if (const long verify = SSL_get_verify_result(ssl);
               verify != X509_V_OK && session->verify_error.empty()) {
        // This side ends the handshake because the broker's certificate failed.
        session->verify_error = X509_verify_cert_error_string(verify);
    }
}

// Copies at most `size` bytes with no terminator and returns the count. An empty password gives 0.
int Give_Key_Password(char* buffer, int size, int, void* user) {
    const std::string& password = static_cast<Session*>(user)->key_password;
    const int length =
        static_cast<int>(std::min<std::size_t>(password.size(), static_cast<std::size_t>(size)));
    std::copy_n(password.data(), length, buffer);
    return length;
}

// The TLS context: the broker verified against the server certificate (its name or address
// included) when there is one, the client certificate and key when there are. OpenSSL reads the
// material from private files that are gone again before the connection starts.
Ssl_Ctx_Ptr Tls_Context(const Broker_Request& request, Session& session, std::string& error) {
    Clear_OpenSSL_Errors();
    Ssl_Ctx_Ptr context(SSL_CTX_new(TLS_client_method()));
    if (!context) {
        error = OpenSSL_Reason();
        return {};
    }
    SSL_CTX* ctx = context.get();
    Private_Files files;
    if (!files.Ok()) {
        error = files.Error();
        return {};
    }
    const Tls_Material& material = request.tls_material;
    // With no CA, any certificate the broker shows is accepted, and verify_error stays empty.
    if (material.ca_certificate.empty()) {
        SSL_CTX_set_verify(ctx, SSL_VERIFY_NONE, nullptr);
    } else {
        const std::string ca = files.Write("server-ca.pem", material.ca_certificate);
        if (ca.empty()) {
            error = files.Error();
            return {};
        }
        if (SSL_CTX_load_verify_file(ctx, ca.c_str()) != 1) {
            error = OpenSSL_Reason();
            return {};
        }
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
        X509_VERIFY_PARAM* param = SSL_CTX_get0_param(ctx);
        // Wildcards inside a label, such as "b*.example.com", are refused. An address is matched
        // against the certificate's IP entries and a name against its DNS names. A length of 0
        // lets OpenSSL measure the string itself.
        X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        const int named = Is_Address(request.host)
                              ? X509_VERIFY_PARAM_set1_ip_asc(param, request.host.c_str())
                              : X509_VERIFY_PARAM_set1_host(param, request.host.c_str(), 0);
        if (named != 1) {
            error = OpenSSL_Reason();
            return {};
        }
    }
    if (!material.client_certificate.empty()) {
        const std::string certificate = files.Write("client.pem", material.client_certificate);
        // The key is written only after the certificate was, so a failure of either write leaves
        // `key` empty and is reported through files.Error().
        const std::string key =
            certificate.empty() ? std::string() : files.Write("client.key", material.client_key);
        if (key.empty()) {
            error = files.Error();
            return {};
        }
        // The password and its callback are set before the key is loaded, because loading an
        // encrypted key calls the callback. check_private_key then confirms that the key belongs
        // to the certificate.
        session.key_password = material.key_password;
        SSL_CTX_set_default_passwd_cb(ctx, Give_Key_Password);
        SSL_CTX_set_default_passwd_cb_userdata(ctx, &session);
        if (SSL_CTX_use_certificate_file(ctx, certificate.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_use_PrivateKey_file(ctx, key.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_check_private_key(ctx) != 1) {
            error = OpenSSL_Reason();
            return {};
        }
    }
    // Set last, so the info callback only ever sees a context whose Session is in place.
    SSL_CTX_set_app_data(ctx, &session);
    SSL_CTX_set_info_callback(ctx, On_Tls_Event);
    return context;
}

struct Mosquitto_Free {
    void operator()(mosquitto* handle) const { mosquitto_destroy(handle); }
};
using Mosquitto_Ptr = std::unique_ptr<mosquitto, Mosquitto_Free>;

// getpeername succeeds only on a socket whose TCP connection is established. This is used to tell
// whether the deadline struck during the TCP connect.
bool Tcp_Connected(mosquitto* handle) {
    const int socket = mosquitto_socket(handle);
    if (socket < 0) return false;
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    return ::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &size) == 0;
}

// A failed call of the library, told by its code, errno right after it and what TLS showed.
void Classify_Failure(int code, int error, const Session& session, bool tls, Broker_Attempt& attempt) {
    attempt.tls_handshake_done = session.handshake_done;
    attempt.tls_server_answered = session.server_answered;
    attempt.tls_error = session.tls_error;
    attempt.verify_error = session.verify_error;
    attempt.alert_received = session.alert_received;
    if (session.connack_received && session.connack != 0) {
        attempt.outcome = Broker_Outcome::Broker_Refused;
        attempt.connack = session.connack;
        return;
    }
    switch (code) {
    case MOSQ_ERR_EAI:
        attempt.outcome = Broker_Outcome::Not_Resolved;
        attempt.detail = ::gai_strerror(error);
        return;
    case MOSQ_ERR_TLS:
        attempt.outcome = Broker_Outcome::Tls_Failed;
        attempt.detail = "TLS error";
        return;
    case MOSQ_ERR_KEEPALIVE:
        attempt.outcome = Broker_Outcome::No_Answer;
        attempt.stage = Broker_Stage::Waiting_For_Answer;
        return;
    case MOSQ_ERR_ERRNO:
    case MOSQ_ERR_CONN_LOST:
    case MOSQ_ERR_NO_CONN:
        break;
    default:
        attempt.outcome = Broker_Outcome::Client_Error;
        attempt.detail = mosquitto_strerror(code);
        return;
    }
    attempt.detail = std::strerror(error);
    switch (error) {
    case ECONNREFUSED:
        attempt.outcome = Broker_Outcome::Refused;
        return;
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENETDOWN:
    case EHOSTDOWN:
    case ETIMEDOUT:
    case EADDRNOTAVAIL:
        attempt.outcome = Broker_Outcome::Unreachable;
        return;
    default:
        break;
    }
    // A TLS handshake that ended with a reason is a TLS failure; otherwise the broker hung up.
    if (tls && !session.handshake_done && (!session.tls_error.empty() || !session.alert_received.empty()))
        attempt.outcome = Broker_Outcome::Tls_Failed;
    else
        attempt.outcome = Broker_Outcome::Closed;
}

// Shared by shared_ptr between Connect and the detached lookup thread, so a lookup given up on
// still writes into live memory.
struct Lookup {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    Resolve_Result result;
};

} // namespace

Resolve_Result Resolve_With_System(const std::string& host) {
    // AF_UNSPEC asks for IPv4 and IPv6 together. SOCK_STREAM yields one entry per address rather
    // than one per socket type.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    Resolve_Result result;
    if (const int code = ::getaddrinfo(host.c_str(), nullptr, &hints, &found); code != 0) {
        result.error = ::gai_strerror(code);
        return result;
    }
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        // The pointer is formed for every entry but read only after the family test, which
        // short-circuits.
        const void* address =
            entry->ai_family == AF_INET
                ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(entry->ai_addr)->sin_addr)
                : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(entry->ai_addr)->sin6_addr);
        if ((entry->ai_family == AF_INET || entry->ai_family == AF_INET6) &&
            ::inet_ntop(entry->ai_family, address, text, sizeof text) &&
            std::find(result.addresses.begin(), result.addresses.end(), text) == result.addresses.end())
            result.addresses.push_back(text);
    }
    ::freeaddrinfo(found);
    if (result.addresses.empty()) result.error = "no address";
    return result;
}

Mosquitto_Client::Mosquitto_Client(Host_Resolver resolver_) : resolver(std::move(resolver_)) {}

Broker_Attempt Mosquitto_Client::Connect(const Broker_Request& request, const std::atomic<bool>& cancel) {
    const Clock::time_point start = Clock::now();
    // One deadline covers the lookup and the connection together. With 10000 ms and a 3 s lookup,
    // about 7 s remain for the connection.
    const Clock::time_point deadline = start + milliseconds(request.timeout_ms);
    Broker_Attempt attempt;
    const auto finish = [&](Broker_Outcome outcome) {
        attempt.outcome = outcome;
        attempt.elapsed_us = Elapsed_Us(start);
        return attempt;
    };

    // The name first, on a thread of its own: the system resolver cannot be interrupted. A lookup
    // given up on finishes there by itself. (libmosquitto looks the name up once more when it
    // connects; that lookup follows one that has just succeeded.)
    if (!Is_Address(request.host)) {
        // The thread captures copies of the resolver and the host, so nothing it uses lives on
        // this call's stack.
        auto lookup = std::make_shared<Lookup>();
        try {
            std::thread([lookup, resolve = resolver, host = request.host] {
                Resolve_Result result = resolve(host);
                const std::lock_guard lock(lookup->mutex);
                lookup->result = std::move(result);
                lookup->done = true;
                lookup->finished.notify_all();
            }).detach();
        } catch (const std::system_error& error) {
            attempt.detail = error.what();
            return finish(Broker_Outcome::Client_Error);
        }
        // wait_for releases the lock while waiting, so the thread can finish. Cancel and the
        // deadline are checked at least every 50 ms.
        std::unique_lock lock(lookup->mutex);
        while (!lookup->done) {
            if (cancel) return finish(Broker_Outcome::Cancelled);
            if (Clock::now() >= deadline) return finish(Broker_Outcome::No_Answer);
            lookup->finished.wait_for(lock, milliseconds(Step_Ms));
        }
        if (lookup->result.addresses.empty()) {
            attempt.detail = lookup->result.error;
            return finish(Broker_Outcome::Not_Resolved);
        }
        // Two addresses, for example, become "a, b".
        for (const std::string& address : lookup->result.addresses)
            attempt.addresses += (attempt.addresses.empty() ? "" : ", ") + address;
    }
    // A literal address skips Resolving and starts here.
    attempt.stage = Broker_Stage::Connecting;

    Use_Library();
    // Destroyed in reverse order: the connection, then the TLS context, then what the callbacks
    // wrote into.
    Session session;
    Ssl_Ctx_Ptr context;
    // An empty identifier is passed as null so the broker assigns one. libmosquitto refuses a null
    // identifier without a clean session, and that is reported here with errno.
    Mosquitto_Ptr handle(mosquitto_new(request.client_id.empty() ? nullptr : request.client_id.c_str(),
                                       request.clean_session, &session));
    if (!handle) {
        attempt.detail = std::strerror(errno);
        return finish(Broker_Outcome::Client_Error);
    }
    mosquitto* m = handle.get();
    mosquitto_connect_callback_set(m, On_Connect);
    mosquitto_disconnect_callback_set(m, On_Disconnect);
    mosquitto_log_callback_set(m, On_Log);
    // Each later setting runs only while `code` is still success, so the first failure's code
    // reaches mosquitto_strerror.
    int code = mosquitto_int_option(m, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    if (code == MOSQ_ERR_SUCCESS && request.send_username)
        code = mosquitto_username_pw_set(m, request.username.c_str(),
                                         request.send_password ? request.password.c_str() : nullptr);
    if (code == MOSQ_ERR_SUCCESS && request.will)
        code =
            mosquitto_will_set(m, request.will_topic.c_str(), static_cast<int>(request.will_message.size()),
                               request.will_message.data(), request.will_qos, request.will_retained);
    if (code == MOSQ_ERR_SUCCESS && request.tls) {
        context = Tls_Context(request, session, attempt.detail);
        if (!context) return finish(Broker_Outcome::Client_Error);
        // The library takes its own reference; with no defaults it leaves the context as it is.
        code = mosquitto_void_option(m, MOSQ_OPT_SSL_CTX, context.get());
        if (code == MOSQ_ERR_SUCCESS) code = mosquitto_int_option(m, MOSQ_OPT_SSL_CTX_WITH_DEFAULTS, 0);
    }
    if (code != MOSQ_ERR_SUCCESS) {
        attempt.detail = mosquitto_strerror(code);
        return finish(Broker_Outcome::Client_Error);
    }

    code = mosquitto_connect_async(m, request.host.c_str(), request.port, request.keep_alive);
    // errno is taken right after each library call, before anything else can overwrite it.
    int error = errno;
    while (code == MOSQ_ERR_SUCCESS && !session.connack_received) {
        if (cancel) return finish(Broker_Outcome::Cancelled);
        // Rounding up keeps a remainder such as 0.3 ms at 1 ms, so the loop does not give up while
        // time remains.
        const std::int64_t left = std::chrono::ceil<milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            attempt.tls_handshake_done = session.handshake_done;
            // No peer means the TCP connect never finished. With TLS on, a connected socket
            // without a finished handshake means the handshake stalled; otherwise the CONNACK is
            // missing.
            attempt.stage = !Tcp_Connected(m)                        ? Broker_Stage::Connecting
                            : request.tls && !session.handshake_done ? Broker_Stage::Tls_Handshake
                                                                     : Broker_Stage::Waiting_For_Answer;
            return finish(Broker_Outcome::No_Answer);
        }
        // Each pass waits at most 50 ms, or less near the deadline, for one batch of packets.
        code = mosquitto_loop(m, static_cast<int>(std::min<std::int64_t>(left, Step_Ms)), 1);
        error = errno;
    }
    // The loop ends on a failed library call or on a CONNACK. Only a zero return code counts as
    // connected.
    if (!session.connack_received || session.connack != 0) {
        Classify_Failure(code, error, session, request.tls, attempt);
        return finish(attempt.outcome);
    }
    // Measured before the DISCONNECT, so the time runs up to the CONNACK.
    attempt.elapsed_us = Elapsed_Us(start);
    attempt.tls_handshake_done = session.handshake_done;
    attempt.stage = Broker_Stage::Waiting_For_Answer;
    attempt.outcome = Broker_Outcome::Connected;
    // A clean DISCONNECT: the broker drops the will.
    mosquitto_disconnect(m);
    // Up to five 20 ms passes, about 100 ms. It stops early once On_Disconnect fires or a pass
    // fails.
    for (int step = 0; step < Disconnect_Steps && !session.disconnected; ++step)
        if (mosquitto_loop(m, 20, 1) != MOSQ_ERR_SUCCESS) break;
    return attempt;
}

} // namespace cfr
