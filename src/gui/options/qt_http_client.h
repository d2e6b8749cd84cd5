#pragma once
// The version check's HTTP client over a plain TCP socket. Qt's network access manager always
// speaks HTTP/1.1; the version service is asked with HTTP/1.0, so the few lines of the exchange
// are written here.

#include "core/options/version_check.h"

namespace cfr::gui {

class Qt_Http_Client : public Http_Client {
public:
    static constexpr int Default_Time_Limit_ms = 10000;
    explicit Qt_Http_Client(int time_limit_ms = Default_Time_Limit_ms) : time_limit_ms(time_limit_ms) {}

    // Holds the caller until the exchange ends or the time limit passes: the windows keep
    // repainting, but no mouse or key input is taken meanwhile. Only "http://" addresses.
    std::string Get(const std::string& url, const std::string& accept) override;

    int time_limit_ms;
};

} // namespace cfr::gui
