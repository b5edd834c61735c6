#pragma once
#include "engine/World.h"
#include "platform/sdl/Window.h"

namespace sawdust {

// A stand-in scene for the window until the game's own is wired in: tinted, rotated, scaled
// and flipped pictures moved by tweens, a line, a trail, text and a panel, plus a marker
// that follows the pointer and a worm that the arrow keys (or --moves) step one cell at a
// time. It exercises every kind of draw item the renderer knows, the preference store (it
// counts its launches) and the per-frame hook that scripted moves go through.
SceneSetup BuildTestScene(engine::World& world, const LaunchOptions& options);

} // namespace sawdust
