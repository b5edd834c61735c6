#pragma once

namespace engine {

struct DrawList;

// What the world asks each frame of the UI installed in it (engine/ui's UiSystem): the world
// only keeps it, so the engine's core builds and links without the UI toolkit.
class IWorldUi {
public:
    virtual ~IWorldUi() = default;
    // Layout, then pointer events, before the components' Update.
    virtual void Layout() = 0;
    virtual void ProcessInput(double unscaledTime) = 0;
    // Its draw items, after the scene's renderers.
    virtual void Emit(DrawList& list) = 0;
};

} // namespace engine
