#pragma once
#include "rules/Play.h"

// Someone who follows what the level's rules do as the worm shows it (the announcer): the
// command that went in, each event as it is shown, and the rules after each batch of them.
// Watchers never call back into the worm or the rules.
class IRulesWatcher {
public:
    enum class Sent { Move, Undo, Redo };

    virtual ~IRulesWatcher() = default;
    // A new level's rules have started (the level's record is already current).
    virtual void OnLevelStarted() = 0;
    // A command went to the rules and this is how they answered it. A redo's answer is what
    // the rules' Redo said.
    virtual void OnCommand(Sent sent, sawdust::rules::Reply reply) = 0;
    virtual void OnRulesEvent(const sawdust::rules::Event& event) = 0;
    // Every event logged so far has been shown; `play` is the rules as they now stand.
    virtual void OnShown(const sawdust::rules::Play& play) = 0;
};
