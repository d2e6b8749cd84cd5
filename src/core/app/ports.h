#pragma once
// What reaches the user or the outside world goes through these small interfaces: the windows
// implement them with Qt, the tests with fakes that record what was shown and answer questions.

#include <string>

namespace cfr {

class Message_Box {
public:
    virtual ~Message_Box() = default;
    virtual void Error(const std::string& text) = 0;       // error icon, OK
    virtual void Warning(const std::string& text) = 0;     // warning icon, OK
    virtual bool Question(const std::string& text) = 0;    // confirmation icon, Yes (true) and No
    virtual void Information(const std::string& text) = 0; // information icon, OK
};

class Url_Opener {
public:
    virtual ~Url_Opener() = default;
    virtual void Open_Url(const std::string& url) = 0;
};

} // namespace cfr
