#pragma once
#include "engine/World.h"
#include "platform/sdl/Window.h"

namespace sawdust {

// The app in the desktop window: the home screen first; a --level file, or --moves on the
// player's current level, goes straight to the gameplay screen. --moves plays scripted
// commands, one each time the board is at rest.
SceneSetup BuildGameScene(engine::World& world, const LaunchOptions& options);

} // namespace sawdust
