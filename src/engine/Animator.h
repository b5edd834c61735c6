#pragma once
#include <functional>
#include <map>
#include <string>

#include "engine/Scene.h"

namespace engine {

// Named animation states. A state's clip starts whatever tweens it needs when the state is
// entered; entering a state stops the tweens that the previous clip started.
class Animator : public Component {
public:
    using Clip = std::function<void(Animator& animator)>;

    void AddState(const std::string& name, Clip clip) { m_Clips[name] = std::move(clip); }
    bool HasState(const std::string& name) const { return m_Clips.count(name) != 0; }

    // Enters the state from its beginning. An unknown state is logged and changes nothing.
    void Play(const std::string& state);
    const std::string& CurrentState() const { return m_State; }
    // How many times a state has been entered; lets tests and tools see what played.
    int PlayCount(const std::string& state) const;

    // The tween target that clips should use, so the next Play can stop them.
    const void* TweenTarget() const { return this; }

protected:
    void OnDestroy() override;

private:
    std::map<std::string, Clip> m_Clips;
    std::map<std::string, int> m_Plays;
    std::string m_State;
};

} // namespace engine
