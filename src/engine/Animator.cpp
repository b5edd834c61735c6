/*
 * Switching state kills the tweens under this animator's target, counts the entry and runs the
 * state's clip, if it has one.
 */
#include "engine/Animator.h"

#include "engine/Log.h"
#include "engine/World.h"

namespace engine {

void Animator::Play(const std::string& state) {
    auto it = m_Clips.find(state);
    if (it == m_Clips.end()) {
        Log::Warning("Animator on " + GetNode().Name() + " has no state \"" + state + "\"");
        return;
    }
    // Comes before the clip runs; afterwards it would kill the clip's own new tweens.
    GetWorld().GetTimeline().Kill(TweenTarget());
    m_State = state;
    ++m_Plays[state];
    if (it->second) it->second(*this);
}

int Animator::PlayCount(const std::string& state) const {
    auto it = m_Plays.find(state);
    return it == m_Plays.end() ? 0 : it->second;
}

void Animator::OnDestroy() { GetWorld().GetTimeline().Kill(TweenTarget()); }

} // namespace engine
