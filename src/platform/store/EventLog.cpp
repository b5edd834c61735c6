/*
 * Buffers events as text and writes them to the file in batches. LogEvent adds lines to m_Pending;
 * Flush passes them to Write, then empties the buffer whether or not that worked, adding failed
 * batches to the dropped count. Write opens and closes the file for each batch, so no descriptor
 * is held between flushes.
 */
#include "platform/store/EventLog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/Log.h"
#include "engine/World.h"
#include "platform/store/EventLine.h"
#include "platform/files/RegularFile.h"

namespace platform {

EventLog* EventLog::Create(engine::World& world, const std::string& folder, Options options) {
    engine::Node* node = world.CreateNode("EventLog");
    auto* log = node->AddComponent<EventLog>();
    log->m_Folder = folder;
    log->m_Path = (std::filesystem::path(folder) / kFileName).string();
    log->m_OldPath = (std::filesystem::path(folder) / kOldFileName).string();
    log->m_Options = std::move(options);
    // Filled in here because LogEvent calls the clock unchecked, and an empty std::function would
    // throw.
    if (!log->m_Options.clockMs) log->m_Options.clockMs = WallClockMs;
    // A flush comes only once the limit is reached, so the last line may overshoot it; the extra
    // 4096 bytes usually absorb that without a reallocation.
    log->m_Pending.reserve(kMaxPendingBytes + 4096);
    Analytics::Install(log);
    return log;
}

void EventLog::OnDestroy() {
    // If another service has been installed since, it stays in place.
    if (&Analytics::Service() == this) Analytics::Install(nullptr);
    Flush();
}

void EventLog::LogEvent(const std::string& name, const AnalyticsParams& params) {
    AppendEventLine(m_Pending, m_Options.clockMs(), name, params);
    ++m_PendingEvents;
    if (m_Pending.size() >= kMaxPendingBytes) {
        Flush();
        return;
    }
    // One delayed call serves all events logged before it fires. A flush forced by size leaves
    // that call scheduled, and it may then find an empty buffer, which Flush accepts.
    if (m_FlushDue || !IsAlive()) return;
    m_FlushDue = true;
    GetWorld()
        .DelayedCall(kFlushInterval,
                     [this] {
                         m_FlushDue = false;
                         Flush();
                     })
        .SetLink(this);
}

bool EventLog::Flush() {
    if (m_Pending.empty()) return true;
    const bool written = Write();
    if (!written) m_Dropped += m_PendingEvents;
    m_Pending.clear(); // keeps its room for the next second's events
    m_PendingEvents = 0;
    return written;
}

void EventLog::Fail(const std::string& why) {
    if (m_Complained) return;
    m_Complained = true;
    engine::Log::Warning("analytics: " + why + "; events that cannot be written are dropped (said once a run)");
}

bool EventLog::Write() {
    struct stat info {};
    // With a limit of 1048576, a file of 1048000 bytes and 600 waiting give 1048600, so the file
    // moves first. An empty file is never moved, so a batch larger than the limit is still written
    // whole.
    if (stat(m_Path.c_str(), &info) == 0 && info.st_size > 0 &&
        static_cast<size_t>(info.st_size) + m_Pending.size() > m_Options.maxFileBytes) {
        // The older file goes; rename replaces it in one step.
        if (std::rename(m_Path.c_str(), m_OldPath.c_str()) != 0) {
            Fail("cannot move " + m_Path + " to " + m_OldPath + ": " + std::strerror(errno));
            return false;
        }
    }
    // A FIFO with no reader would hold the frame loop in open() for good; /dev/null would take
    // the events and lose them while saying they were kept.
    std::string why;
    const int fd = OpenRegularFileForAppend(m_Path, why);
    if (fd < 0) {
        Fail("cannot open " + m_Path + ": " + why);
        return false;
    }
    // The length before this batch, to cut back to if a write fails midway.
    const off_t start = lseek(fd, 0, SEEK_END);
    const char* data = m_Pending.data();
    size_t left = m_Pending.size();
    while (left > 0) {
        const ssize_t n = write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Saved before ftruncate and close can change errno. A write that returns 0 sets no
            // errno, so it is reported as a full disk.
            const int why = n < 0 ? errno : ENOSPC;
            // Half a line would spoil the file for whoever reads it.
            if (start >= 0 && ftruncate(fd, start) != 0) {}
            close(fd);
            Fail("cannot write " + m_Path + ": " + std::strerror(why));
            return false;
        }
        // A write may take only part: 600 of 1000 bytes leaves 400 for the next pass.
        data += n;
        left -= static_cast<size_t>(n);
    }
    // Some file systems report a failed write only at close.
    if (close(fd) != 0) {
        Fail("cannot write " + m_Path + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace platform
