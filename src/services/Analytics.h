#pragma once
#include <algorithm>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "infra/GameContext.h"

// One event parameter: a name and a text or number value. Kept in the order given, since
// some reports (ad revenue) are read column by column.
using AnalyticsValue = std::variant<std::string, double>;
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;

// The outside analytics service: named events with optional parameters. Sending is
// fire-and-forget; nothing is returned or retried.
class IAnalytics {
public:
    virtual ~IAnalytics() = default;
    virtual void LogEvent(const std::string& name, const AnalyticsParams& params) = 0;
};

// Keeps every event in memory, in order. Tests read it back.
class MemoryAnalytics : public IAnalytics {
public:
    struct Event {
        std::string name;
        AnalyticsParams params;
    };

    void LogEvent(const std::string& name, const AnalyticsParams& params) override {
        m_Events.push_back({name, params});
    }

    const std::vector<Event>& Events() const { return m_Events; }
    int Count(const std::string& name) const {
        return static_cast<int>(
            std::count_if(m_Events.begin(), m_Events.end(), [&](const Event& e) { return e.name == name; }));
    }
    void Clear() { m_Events.clear(); }

private:
    std::vector<Event> m_Events;
};

// The service the game reports to, installed at start-up (not owned), one per game context. Until one is installed,
// and after Install(nullptr), events are dropped, so code that reports never has to ask.
class Analytics {
public:
    Analytics() = delete;

    static IAnalytics& Service() { return Current() ? *Current() : Dropped(); }
    static void Install(IAnalytics* service) { Current() = service; }

private:
    class Nowhere final : public IAnalytics {
    public:
        void LogEvent(const std::string&, const AnalyticsParams&) override {}
    };
    // One per game.
    struct Installed {
        IAnalytics* service = nullptr;
    };
    static IAnalytics*& Current() { return GameContext::Local<Installed>().service; }
    static IAnalytics& Dropped() {
        static Nowhere nowhere;
        return nowhere;
    }
};
