// cfr117-map-time: how long a program needs from exec to its first top-level window mapped on the
// X display, timed for two programs side by side.
//
//   cfr117-map-time RUNS LIMIT NAME_A 'COMMAND A' NAME_B 'COMMAND B'
//
// Runs A and B alternately, RUNS times each, and prints every run and the medians, then A's median
// beside B's and the limit LIMIT x B. Exits 1 when A's median is over that limit or a run failed.
// The time is taken from the X server's own MapNotify event for a child of the root window (with
// no window manager that is the program's window; with one, its frame): no polling, the tool
// sleeps in poll(2) on the X connection until the event comes. Each program is ended with SIGTERM
// once its window is mapped. Commands are split at blanks; no shell is involved.

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Timeout_Ms = 20000;

std::vector<std::string> Split(const std::string& command) {
    std::istringstream words(command);
    std::vector<std::string> argv;
    for (std::string word; words >> word;) argv.push_back(word);
    return argv;
}

// Milliseconds from the exec of `command` to the first top-level window it maps; nothing when it
// exits or times out first.
std::optional<double> Time_One(xcb_connection_t* connection, const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        execvp(argv[0], argv.data());
        std::perror(argv[0]);
        _exit(127);
    }
    std::optional<double> mapped;
    const int fd = xcb_get_file_descriptor(connection);
    while (!mapped) {
        xcb_generic_event_t* event = xcb_poll_for_event(connection);
        if (!event) {
            if (xcb_connection_has_error(connection)) break;
            const int left =
                Timeout_Ms -
                static_cast<int>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
            if (left <= 0) break;
            // The event wakes the wait at once; the slices only notice a program that ended first.
            pollfd wait{fd, POLLIN, 0};
            if (poll(&wait, 1, std::min(left, 200)) < 0 && errno != EINTR) break;
            if (waitpid(child, nullptr, WNOHANG) == child) return std::nullopt;
            continue;
        }
        if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            if (!map->override_redirect)
                mapped = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
        std::free(event);
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    // Events of this program's windows going away must not count for the next one.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) std::free(event);
    return mapped;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s RUNS LIMIT NAME_A 'COMMAND A' NAME_B 'COMMAND B'\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const double limit = std::atof(argv[2]);
    const std::string names[2] = {argv[3], argv[5]};
    const std::vector<std::string> commands[2] = {Split(argv[4]), Split(argv[6])};
    if (runs < 1 || limit <= 0 || commands[0].empty() || commands[1].empty()) {
        std::fprintf(stderr, "%s: RUNS must be at least 1, LIMIT above 0 and both commands given\n", argv[0]);
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "%s: cannot open the X display (DISPLAY=%s)\n", argv[0],
                     std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        return 2;
    }
    // Every window mapped as a child of the root comes as a MapNotify event.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    std::vector<double> times[2];
    bool failed = false;
    for (int run = 0; run < runs; ++run)
        for (int which = 0; which < 2; ++which) {
            const std::optional<double> ms = Time_One(connection, commands[which]);
            if (!ms) {
                std::fprintf(stderr, "%s: %s mapped no window\n", argv[0], names[which].c_str());
                failed = true;
                continue;
            }
            times[which].push_back(*ms);
            std::printf("run %2d  %-24s %7.1f ms\n", run + 1, names[which].c_str(), *ms);
        }
    xcb_disconnect(connection);
    if (times[0].empty() || times[1].empty()) return 1;
    const double a = Median(times[0]);
    const double b = Median(times[1]);
    std::printf("%-24s median %7.1f ms  (floor: %s %.1f ms; limit %.2f x = %.1f ms; ratio %.2f)\n",
                names[0].c_str(), a, names[1].c_str(), b, limit, limit * b, a / b);
    return failed || a > limit * b ? 1 : 0;
}
