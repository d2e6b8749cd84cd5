#pragma once
// Qt implementations of the core's outside-world interfaces.

#include "core/app/ports.h"
#include "core/app/shared_state.h"

#include <QWidget>

namespace cfr::gui {

// Message boxes over the window that is active when the message is shown. Their buttons speak the
// language of the text table once one is given (before that, at start, Qt's own captions).
class Qt_Message_Box : public Message_Box {
public:
    void Use_Texts(const Shared_State* state) { texts = state; }
    void Error(const std::string& text) override;
    void Warning(const std::string& text) override;
    bool Question(const std::string& text) override;
    void Information(const std::string& text) override;

private:
    const Shared_State* texts = nullptr;
};

class Qt_Url_Opener : public Url_Opener {
public:
    void Open_Url(const std::string& url) override;
};

} // namespace cfr::gui
