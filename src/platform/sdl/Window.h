#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/PreferenceStore.h"
#include "engine/World.h"
#include "platform/app/LaunchOptions.h"
#include "ui/Script.h"

namespace sawdust {

// What a scene hands back to the window once it has filled the world.
struct SceneSetup {
    // Called every frame just before World::Tick, after the frame's input has been fed: in
    // the interactive loop and at every fixed step of a screenshot run. This is where
    // scripted moves (--moves) go in, one each time the scene is at rest. May be empty.
    std::function<void(engine::World& world)> beforeTick;
    // True once the scene has settled (a level on screen, nothing arriving). A frame bench
    // runs untimed frames until then, so it times play rather than the start-up. May be empty.
    std::function<bool()> settled;
    // Called once, right after the first frame is on screen (in a screenshot or bench run,
    // after the first step): what the first picture does not need starts here. May be empty.
    std::function<void(engine::World& world)> afterFirstFrame;
    // Called before the first frame and whenever the window's canvas (the window measured in
    // design units, see View) changes size, so screens can keep their controls on its edges.
    // May be empty.
    std::function<void(engine::Vec2 canvas)> canvasChanged;
    // Not empty: the scene could not be built (a level that cannot be read, say). The window
    // prints it and exits with 2, as for any other bad command line.
    std::string error;
    // The app as --script steps see it (its screens, controls and list). Empty: the scene
    // cannot be scripted, and --script is refused.
    std::shared_ptr<IScriptApp> script;
};

// Fills a fresh world with the scene to show; the window owns the world and the loop. The
// world's preference store is already the player's (the data directory's) when this runs.
using SceneBuilder = std::function<SceneSetup(engine::World& world, const LaunchOptions& options)>;

// Opens the window and runs the scene until it closes (or takes the screenshot, or times
// the frames, as the options say). Returns the process exit code. The player's store, opened
// by the caller (the data folder's on the desktop, IndexedDB in a browser), outlives the
// window; logs go wherever the caller's log sink sends them.
int RunWindow(const LaunchOptions& options, const SceneBuilder& buildScene, engine::IPreferenceStore& prefs);

// The window's safe-area insets, in window points (the page's CSS pixels in a browser); the
// window applies them in its next frame. RunWindow starts from the options' --safe-area.
void SetSafeAreaPoints(engine::Insets insets);

} // namespace sawdust
