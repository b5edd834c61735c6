#pragma once
#include <cstdint>

#include "services/CallLog.h"

// The store's rate-the-game prompt. It applies its own rules about when it really appears.
class IRatePrompt {
public:
    virtual ~IRatePrompt() = default;
    virtual void Show() = 0;
};

class RecordingRatePrompt : public IRatePrompt {
public:
    explicit RecordingRatePrompt(CallLog& log) : m_Log(&log) {}
    void Show() override { m_Log->Note("ShowRatePrompt"); }

private:
    CallLog* m_Log;
};

// The device's calendar clock, for rules that span days and restarts (the rate prompt's
// "later"). Play itself never reads it: its time is the frame loop's.
class IWallClock {
public:
    virtual ~IWallClock() = default;
    // Seconds since 1970 (UTC).
    virtual int64_t NowSeconds() const = 0;
};

// Stands in until the platform installs its clock, and in tests: a clock that reads what it
// is set to.
class FixedClock : public IWallClock {
public:
    int64_t NowSeconds() const override { return m_Now; }
    void Set(int64_t seconds) { m_Now = seconds; }
    void Advance(int64_t seconds) { m_Now += seconds; }

private:
    int64_t m_Now = 0;
};
