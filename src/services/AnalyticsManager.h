#pragma once
#include <string>
#include <vector>

// The game's event names and the one door its events go out through. Names are built by the
// callers from the prefixes here plus a number ("start_level_" + 3). Full stops and whitespace
// are removed from a name before it is sent, so a stray one never splits a report in two.
class AnalyticsManager {
public:
    AnalyticsManager() = delete;

    static inline const std::string _Start_Level = "start_level_";
    static inline const std::string _Hint_Level = "hint_on_level_";
    static inline const std::string _Win_Time = "win_time_";
    static inline const std::string _Inter_Show = "inter_show";
    static inline const std::string _Reward_Show = "reward_show";

    // Sends `eventName` without its full stops and whitespace, with no parameters.
    static void LogEvent(const std::string& eventName);
    // Sends the name as given with one text parameter.
    static void LogEvent(const std::string& eventName, const std::string& ParameterName,
                         const std::string& ParameterValue);
    // Each sends at most once per run under `ConstraintExclusive`.
    static void LogEventConstraint(const std::string& EventName, const std::string& ConstraintExclusive);
    static void LogEventConstraint(const std::string& EventName, const std::string& ParameterName,
                                   const std::string& ParameterValue, const std::string& ConstraintExclusive);

    static std::string Sanitized(const std::string& eventName);
    static const std::vector<std::string>& Constraints() { return Keys(); }
    // Forgets the once-per-run keys: a new run, as tests start one.
    static void Reset() { Keys().clear(); }

private:
    static std::vector<std::string>& Keys();
    static bool FirstTime(const std::string& key);
};
