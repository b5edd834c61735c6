#pragma once
#include "ui/Announcer.h"

namespace platform {

// The announcer's sentences into the page's live region (#announcer), which a screen reader
// reads out politely, after what it is saying.
class PageAnnouncer final : public IAnnouncerOutput {
public:
    void Say(const std::string& text) override;
};

} // namespace platform
