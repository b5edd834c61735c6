#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What the stand-ins for the outside managers were asked, in order, with the real time of each
// request. Keeps only the newest kMaxCalls, so a long game on stand-ins stays bounded.
class CallLog {
public:
    static constexpr size_t kMaxCalls = 4096;

    struct Call {
        std::string name;   // the request, e.g. "PlaySound"
        std::string detail; // its arguments where it has any, e.g. "glossing 1"
        double time = 0.0;  // unscaled seconds of the current world
    };

    void Note(std::string name, std::string detail = {});

    const std::vector<Call>& Calls() const { return m_Calls; }
    int Count(std::string_view name) const;
    // The time of the first call of that name, or -1.
    double FirstTime(std::string_view name) const;
    // The details of every call of that name, oldest first.
    std::vector<std::string> Details(std::string_view name) const;
    // The names of all calls, oldest first.
    std::vector<std::string> Names() const;
    void Clear() { m_Calls.clear(); }

private:
    std::vector<Call> m_Calls;
};
