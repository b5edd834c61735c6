/*
 * Keeps an in-memory log of hook calls that can be searched by name.
 */
#include "flow/GameHooks.h"

#include <cstdio>

#include "engine/World.h"

void RecordingGameHooks::PlaySound(const std::string& clip, float volumeFactor) {
    char factor[32];
    // %g drops trailing zeros, so 1.0f is noted as "1" and 0.5f as "0.5".
    std::snprintf(factor, sizeof factor, "%g", static_cast<double>(volumeFactor));
    Note("PlaySound", clip + " " + factor);
}

void RecordingGameHooks::Note(std::string name, std::string detail) {
    // At 4096 entries the oldest 2048 go at once, so Count and FirstTime see only what remains.
    if (m_Calls.size() >= kMaxCalls) m_Calls.erase(m_Calls.begin(), m_Calls.begin() + kMaxCalls / 2);
    const engine::World* world = engine::World::Current();
    m_Calls.push_back({std::move(name), std::move(detail), world ? world->UnscaledTime() : 0.0});
}

int RecordingGameHooks::Count(const std::string& name) const {
    int n = 0;
    for (const Call& c : m_Calls) n += c.name == name ? 1 : 0;
    return n;
}

double RecordingGameHooks::FirstTime(const std::string& name) const {
    for (const Call& c : m_Calls) {
        if (c.name == name) return c.time;
    }
    return -1.0;
}
