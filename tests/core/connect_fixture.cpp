#include "connect_fixture.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace cfr::test {
namespace {

constexpr const char* Mosquitto_Path = "/usr/sbin/mosquitto";
constexpr const char* Mosquitto_Passwd_Path = "/usr/bin/mosquitto_passwd";

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int Bound_Port(int fd) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
    return ntohs(address.sin_port);
}

bool Accepts_Connections(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const sockaddr_in address = Loopback(port);
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

pid_t Spawn(const std::vector<std::string>& args, const std::filesystem::path& folder,
            const std::filesystem::path& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& arg : copy) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The steps that make the fixture's material, in order; "{pass}" stands for the key password.
const std::vector<std::vector<std::string>>& Openssl_Steps() {
    static const std::vector<std::vector<std::string>> steps = {
        {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
         "ca.key", "-out", "ca.pem", "-days", "3650", "-subj", "/O=CFR117 Tests/CN=CFR117 Test CA", "-addext",
         "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
        {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
         "other-ca.key", "-out", "other-ca.pem", "-days", "3650", "-subj", "/CN=CFR117 Other CA", "-addext",
         "basicConstraints=critical,CA:TRUE"},
        {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout", "server.key",
         "-out", "server.csr", "-subj", "/CN=localhost"},
        {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-days",
         "365", "-out", "server.pem", "-extfile", "server.ext"},
        {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "client.key", "-out", "client.csr", "-subj",
         "/O=Plant North/CN=gateway-01"},
        {"x509", "-req", "-in", "client.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-days",
         "365", "-out", "client.pem", "-extfile", "client.ext"},
        {"pkcs8", "-topk8", "-in", "client.key", "-out", "client-encrypted.key", "-passout", "pass:{pass}"},
        {"rsa", "-in", "client.key", "-aes128", "-traditional", "-passout", "pass:{pass}", "-out",
         "client-legacy.key"},
        {"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out", "other.key"},
        {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout", "dated.key",
         "-out", "dated.csr", "-subj", "/CN=gateway-dated"},
        {"x509", "-req", "-in", "dated.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-days",
         "365", "-out", "client-ca.pem", "-extfile", "ca.ext"},
        {"x509", "-req", "-in", "dated.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-days",
         "10", "-out", "expiring.pem", "-extfile", "client.ext"},
        {"x509", "-req", "-in", "dated.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-days",
         "1", "-out", "expiring-tomorrow.pem", "-extfile", "client.ext"},
        // Certificates dated in the past or the future need the ca command.
        {"ca", "-batch", "-config", "ca.cnf", "-cert", "ca.pem", "-keyfile", "ca.key", "-in", "dated.csr",
         "-out", "expired.pem", "-startdate", "20200101000000Z", "-enddate", "20200201000000Z", "-notext"},
        {"ca", "-batch", "-config", "ca.cnf", "-cert", "ca.pem", "-keyfile", "ca.key", "-in", "dated.csr",
         "-out", "future.pem", "-startdate", "20900101000000Z", "-enddate", "20910101000000Z", "-notext"},
    };
    return steps;
}

} // namespace

int Run_Program(const std::vector<std::string>& args, const std::filesystem::path& folder,
                const std::filesystem::path& log) {
    const pid_t pid = Spawn(args, folder, log);
    if (pid < 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

const Tls_Fixture& Tls_Fixture::Get() {
    static const Tls_Fixture fixture;
    return fixture;
}

Tls_Fixture::Tls_Fixture() {
    Write_Text(dir / "server.ext", "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                                   "extendedKeyUsage=serverAuth\n");
    Write_Text(dir / "client.ext", "basicConstraints=CA:FALSE\nextendedKeyUsage=clientAuth\n");
    Write_Text(dir / "ca.ext", "basicConstraints=critical,CA:TRUE\n");
    std::filesystem::create_directory(dir / "issued");
    Write_Text(dir / "index.txt", "");
    Write_Text(dir / "serial", "1000\n");
    Write_Text(dir / "ca.cnf",
               "[ca]\ndefault_ca = test\n[test]\ndatabase = index.txt\nserial = serial\n"
               "new_certs_dir = issued\ndefault_md = sha256\npolicy = any\nunique_subject = no\n"
               "copy_extensions = none\n[any]\ncommonName = supplied\n");
    const std::filesystem::path log = dir / "openssl.log";
    for (std::vector<std::string> step : Openssl_Steps()) {
        for (std::string& arg : step)
            if (arg == "pass:{pass}") arg = std::string("pass:") + Key_Password;
        step.insert(step.begin(), "openssl");
        if (Run_Program(step, dir.path(), log) != 0) {
            error = "openssl " + step[1] + " failed making the test certificates: " + Read_Text(log);
            return;
        }
    }
}

std::string Tls_Fixture::Pem(const std::string& name) const {
    return Read_Text(Path(name));
}

int Free_Port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    const sockaddr_in address = Loopback(0);
    int port = 0;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) port = Bound_Port(fd);
    ::close(fd);
    return port;
}

bool Test_Broker::Installed() {
    return ::access(Mosquitto_Path, X_OK) == 0 && ::access(Mosquitto_Passwd_Path, X_OK) == 0;
}

Test_Broker::Test_Broker(const Tls_Fixture& tls) {
    if (!tls.Ok()) {
        error = tls.Error();
        return;
    }
    // A port taken between choosing and binding it makes the broker fail; another set is tried.
    for (int attempt = 0; attempt < 3; ++attempt)
        if (Start(tls)) return;
}

bool Test_Broker::Start(const Tls_Fixture& tls) {
    error.clear();
    const std::filesystem::path log = dir / "mosquitto.log";
    std::filesystem::remove(log);
    const std::filesystem::path passwords = dir / "passwords";
    std::filesystem::remove(passwords);
    if (Run_Program({Mosquitto_Passwd_Path, "-c", "-b", passwords.string(), User, Password}, dir.path(),
                    log) != 0) {
        error = "mosquitto_passwd failed";
        return false;
    }
    plain_port = Free_Port();
    tls_port = Free_Port();
    client_certificate_port = Free_Port();
    const passwd* user = ::getpwuid(::geteuid());
    const std::string tls_files = "cafile " + tls.Path("ca.pem").string() + "\ncertfile " +
                                  tls.Path("server.pem").string() + "\nkeyfile " +
                                  tls.Path("server.key").string() + "\n";
    // Run as root, the broker would switch to the user "mosquitto", who cannot read these files.
    Write_Text(dir / "mosquitto.conf", std::string("user ") + (user ? user->pw_name : "mosquitto") +
                                           "\nallow_anonymous false\npassword_file " + passwords.string() +
                                           "\nlog_dest stderr\nlog_type all\n" + "listener " +
                                           std::to_string(plain_port) + " 127.0.0.1\n" + "listener " +
                                           std::to_string(tls_port) + " 127.0.0.1\n" + tls_files +
                                           "listener " + std::to_string(client_certificate_port) +
                                           " 127.0.0.1\n" + tls_files + "require_certificate true\n");
    pid = Spawn({Mosquitto_Path, "-c", (dir / "mosquitto.conf").string()}, dir.path(), log);
    if (pid < 0) {
        error = "cannot start mosquitto";
        return false;
    }
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < give_up) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            error = "mosquitto ended at start";
            return false;
        }
        if (Accepts_Connections(plain_port) && Accepts_Connections(tls_port) &&
            Accepts_Connections(client_certificate_port))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    error = "mosquitto does not listen";
    Stop();
    return false;
}

void Test_Broker::Stop() {
    if (pid < 0) return;
    ::kill(pid, SIGTERM);
    for (int step = 0; step < 200; ++step) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

Test_Broker::~Test_Broker() {
    Stop();
}

std::string Test_Broker::Error() const {
    return error + "\n" + Read_Text(dir / "mosquitto.log");
}

Silent_Server::Silent_Server() {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(0);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(fd, 16) == 0)
        port = Bound_Port(fd);
}

Silent_Server::~Silent_Server() {
    if (fd >= 0) ::close(fd);
}

} // namespace cfr::test
