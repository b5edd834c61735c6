#pragma once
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
