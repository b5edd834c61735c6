#pragma once
#include "platform/store/EventLine.h"
#include "services/IRatePrompt.h"

namespace platform {

// The system's calendar clock, for the rules that span days (the rate prompt's "later").
class SystemClock final : public IWallClock {
public:
    int64_t NowSeconds() const override { return WallClockMs() / 1000; }
};

} // namespace platform
