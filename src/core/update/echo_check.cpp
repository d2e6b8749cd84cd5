#include "core/update/echo_check.h"

#include <algorithm>

namespace cfr {

Ping_Result Send_Ping(const std::string& address, Echo_Client& client, Clock& clock, Event_Pump& events) {
    Ping_Result result;
    const std::int64_t start_us = clock.Now_Us();
    int answers = 0;
    for (;;) {
        const std::int64_t attempt_us = clock.Now_Us();
        result.error = client.Send(address, address);
        if (!result.error.empty()) return result;
        ++result.requests;
        // Wait for the reply in short steps so the window keeps repainting; the timeout counts as
        // a reply without data. Once the time is up there is one more look without waiting: the
        // window may have been busy for longer than the whole wait (a slow timer event), and a
        // reply that came meanwhile still counts.
        for (;;) {
            const std::int64_t left_us = attempt_us + Ping_Timeout_Ms * 1000 - clock.Now_Us();
            const Echo_Wait wait = client.Receive(std::clamp<std::int64_t>(left_us, 0, Ping_Step_Ms * 1000));
            if (wait.state == Echo_Wait::State::Failure) {
                result.error = wait.error.empty() ? "echo client failure" : wait.error;
                return result;
            }
            if (wait.state == Echo_Wait::State::Reply) {
                result.ping_res = wait.data_bytes >= 1 ? 1 : 2;
                break;
            }
            if (left_us <= 0) {
                result.ping_res = 2;
                break;
            }
            events.Process_Pending();
        }
        if (result.ping_res == 1 && ++answers >= Ping_Answers_Needed) break;
        if ((clock.Now_Us() - start_us) / 1000 > Ping_Check_Ms) break;
    }
    result.answered = result.ping_res == 1;
    return result;
}

} // namespace cfr
