#pragma once
#include "engine/World.h"
#include "platform/sdl/Window.h"

namespace sawdust {

// The app in the desktop window: the home screen first; a --level file, or --moves on the
// player's current level, goes straight to the gameplay screen. --moves plays scripted
// commands, one each time the board is at rest.
SceneSetup BuildGameScene(engine::World& world, const LaunchOptions& options);

// Starts reading the level pack on a thread of its own, so that it is read while SDL talks to
// the display; BuildGameScene takes it from there. Without threads (the browser) it does
// nothing and the pack is read in BuildGameScene. Call it at most once, before BuildGameScene.
void PreloadGameLevels();

} // namespace sawdust
