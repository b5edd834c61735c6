#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Scene.h"
#include "services/Analytics.h"

namespace engine {
class World;
}

namespace platform {

// The game's analytics as a local log: one JSON object per line (see EventLine.h) appended to
// events.jsonl in the data folder, for the game's owner to read (tools/events.py sums it up).
//
// Play never waits on the disk: an event is formatted into a buffer, and the buffer goes to
// the file in one append at most once a second, from a delayed call of the frame loop, and
// when the log is destroyed (the world closing). No thread: the browser build has none, and one
// small append a second costs less than handing it to one. An idle game has nothing buffered
// and schedules nothing.
//
// Past kMaxFileBytes the file moves to events.1.jsonl (replacing the older one) and a new one
// starts. A folder that cannot be written (read-only, full) loses the events of that write,
// and says so once per run in the log, not once per event; the next second tries again. A
// write cut short is taken back off the file, so it never holds half a line.
class EventLog : public engine::Component, public IAnalytics {
public:
    static constexpr const char* kFileName = "events.jsonl";
    static constexpr const char* kOldFileName = "events.1.jsonl";
    static constexpr size_t kMaxFileBytes = 1 << 20;
    // Beyond this much waiting text the buffer is written at once rather than growing.
    static constexpr size_t kMaxPendingBytes = 64 << 10;
    static constexpr float kFlushInterval = 1.0f;

    struct Options {
        size_t maxFileBytes = kMaxFileBytes;
        std::function<int64_t()> clockMs; // empty: the system's clock
    };

    // Makes the log on its own node, writing into `folder`, and installs it as the game's
    // analytics service until it is destroyed.
    static EventLog* Create(engine::World& world, const std::string& folder, Options options);
    static EventLog* Create(engine::World& world, const std::string& folder) { return Create(world, folder, {}); }

    // IAnalytics.
    void LogEvent(const std::string& name, const AnalyticsParams& params) override;

    // Writes what is buffered now. False when it could not be written (and was dropped).
    bool Flush();

    const std::string& Path() const { return m_Path; }
    // Events lost to a failed write, this run.
    int DroppedEvents() const { return m_Dropped; }

protected:
    void OnDestroy() override;

private:
    bool Write();
    void Fail(const std::string& why);

    std::string m_Folder, m_Path, m_OldPath;
    Options m_Options;
    std::string m_Pending;
    int m_PendingEvents = 0;
    int m_Dropped = 0;
    bool m_FlushDue = false;
    bool m_Complained = false;
};

} // namespace platform
