/*
 * Records named requests with their times in one bounded list, which the queries scan from oldest
 * to newest.
 */
#include "services/CallLog.h"

#include "engine/World.h"

void CallLog::Note(std::string name, std::string detail) {
    // Drops the older half at once: the call after 4096 entries leaves 2048 plus itself, so
    // queries cover only what remains.
    if (m_Calls.size() >= kMaxCalls) m_Calls.erase(m_Calls.begin(), m_Calls.begin() + kMaxCalls / 2);
    const engine::World* world = engine::World::Current();
    m_Calls.push_back({std::move(name), std::move(detail), world ? world->UnscaledTime() : 0.0});
}

int CallLog::Count(std::string_view name) const {
    int n = 0;
    for (const Call& c : m_Calls) n += c.name == name ? 1 : 0;
    return n;
}

double CallLog::FirstTime(std::string_view name) const {
    for (const Call& c : m_Calls) {
        if (c.name == name) return c.time;
    }
    // Negative because 0.0 is a real time, also recorded when no world exists.
    return -1.0;
}

std::vector<std::string> CallLog::Details(std::string_view name) const {
    std::vector<std::string> out;
    for (const Call& c : m_Calls) {
        if (c.name == name) out.push_back(c.detail);
    }
    return out;
}

std::vector<std::string> CallLog::Names() const {
    std::vector<std::string> out;
    out.reserve(m_Calls.size());
    for (const Call& c : m_Calls) out.push_back(c.name);
    return out;
}
