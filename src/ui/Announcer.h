#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "worm/IRulesWatcher.h"

// Where the announcer's sentences go to be heard: the page's live region in the browser. The
// desktop window has none; the announcer then only keeps what it said.
class IAnnouncerOutput {
public:
    virtual ~IAnnouncerOutput() = default;
    virtual void Say(const std::string& text) = 0;
};

// Says what happens for a player who cannot see the board: the level when it starts, each
// command's outcome once the command has come to rest (one sentence for all it did), and the
// win. Every text it says is in its table (Announcer.cpp), so they can move to language tables
// in one piece.
class Announcer : public engine::Component, public IRulesWatcher {
public:
    void SetOutput(IAnnouncerOutput* output) { m_Output = output; }

    // The focused control's name, said at once.
    void AnnounceFocus(const std::string& text);

    // Everything said since the start of the run, oldest first.
    std::vector<std::string> Said() const;
    // The newest sentence (empty before the first).
    std::string Last() const;
    size_t Count() const { return m_Count; }

    // IRulesWatcher.
    void OnLevelStarted() override;
    void OnCommand(Sent sent, sawdust::rules::Reply reply) override;
    void OnRulesEvent(const sawdust::rules::Event& event) override;
    void OnShown(const sawdust::rules::Play& play) override;

protected:
    void Awake() override;

private:
    // What the command in flight has done so far.
    struct Outcome {
        bool open = false; // a command went in and has not come to rest yet
        bool stepped = false;
        bool directionKnown = false;
        int dx = 0;
        int dy = 0;
        bool turned = false;
        bool blocked = false;
        bool undone = false;
        bool nothingToUndo = false;
        bool redone = false;
        bool woodFell = false;
        bool carriedBack = false;
        bool won = false;
        int bites = 0;
        int falls = 0;
    };

    void Say(const std::string& text);
    void Compose();
    // The next part of the sentence, empty, to be written into.
    std::string& NewPart();

    IAnnouncerOutput* m_Output = nullptr;
    Outcome m_Now;
    // Kept for their room, so that composing a sentence allocates nothing.
    std::string m_Sentence;
    std::array<std::string, 8> m_Parts;
    size_t m_PartCount = 0;
    std::string m_History; // every sentence, each ended by a line break
    size_t m_Count = 0;
};
