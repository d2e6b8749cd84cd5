#pragma once
// Qt implementations of the core's outside-world interfaces.

#include "app/ports.h"

#include <QWidget>

namespace cfr::gui {

// Message boxes over the window that is active when the message is shown.
class Qt_Message_Box : public Message_Box {
public:
    void Error(const std::string& text) override;
    void Warning(const std::string& text) override;
    bool Question(const std::string& text) override;
    void Information(const std::string& text) override;
};

class Qt_Url_Opener : public Url_Opener {
public:
    void Open_Url(const std::string& url) override;
};

} // namespace cfr::gui
