#pragma once
#include "engine/World.h"
#include "platform/sdl/Window.h"

namespace sawdust {

// The game as the desktop window plays it until the real screens arrive: the player's current
// level (or the --level file), steered from the keyboard, with a level caption and a line of
// key help, and the next level once a win has played out. --moves plays scripted commands.
SceneSetup BuildGameScene(engine::World& world, const LaunchOptions& options);

} // namespace sawdust
