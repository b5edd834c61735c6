/*
 * Passes events to the installed analytics service, either with a cleaned name and no parameters
 * or with the name untouched and one text parameter. The constrained variants first check a list
 * of used keys, held per game context, and go on to the matching plain send only when the key is
 * new. Both share that list, so a key used through one also silences the other.
 */
#include "services/AnalyticsManager.h"

#include <algorithm>

#include "services/Analytics.h"
#include "infra/GameContext.h"

namespace {
// The whitespace class of regular expressions: space, tab, line feed, vertical tab, form
// feed and carriage return.
bool Dropped(char c) {
    return c == '.' || c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
}  // namespace

// Characters are dropped without a substitute: "win time_1.5" becomes "wintime_15", so names
// differing only in those characters merge.
std::string AnalyticsManager::Sanitized(const std::string& eventName) {
    std::string name;
    name.reserve(eventName.size());
    for (const char c : eventName)
        if (!Dropped(c)) name.push_back(c);
    return name;
}

void AnalyticsManager::LogEvent(const std::string& eventName) {
    Analytics::Service().LogEvent(Sanitized(eventName), {});
}

void AnalyticsManager::LogEvent(const std::string& eventName, const std::string& ParameterName,
                                const std::string& ParameterValue) {
    Analytics::Service().LogEvent(eventName, {{ParameterName, ParameterValue}});
}

void AnalyticsManager::LogEventConstraint(const std::string& EventName, const std::string& ConstraintExclusive) {
    if (FirstTime(ConstraintExclusive)) LogEvent(EventName);
}

void AnalyticsManager::LogEventConstraint(const std::string& EventName, const std::string& ParameterName,
                                          const std::string& ParameterValue,
                                          const std::string& ConstraintExclusive) {
    if (FirstTime(ConstraintExclusive)) LogEvent(EventName, ParameterName, ParameterValue);
}

// The events already sent once, for this game.
std::vector<std::string>& AnalyticsManager::Keys() {
    struct SentOnce {
        std::vector<std::string> keys;
    };
    return GameContext::Local<SentOnce>().keys;
}

bool AnalyticsManager::FirstTime(const std::string& key) {
    std::vector<std::string>& keys = Keys();
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) return false;
    // Asking uses the key up: it is stored before the caller sends, and stays used until Reset
    // empties the list.
    keys.push_back(key);
    return true;
}
