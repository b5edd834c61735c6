#pragma once
#include <SDL.h>

#include <vector>

#include "engine/Input.h"

namespace sawdust {

// Game controllers as the game's pad keys, through SDL's game controller API (in the browser,
// SDL's reading of the page's Gamepad API). Pads plugged in or out while the game runs are
// opened and closed as they come; the left stick past half way is the D-pad held.
class GamePads {
public:
    GamePads();
    ~GamePads();
    GamePads(const GamePads&) = delete;
    GamePads& operator=(const GamePads&) = delete;

    // True when the event was a controller's (and is taken).
    bool Handle(const SDL_Event& event, engine::Input& input);

    // The key a controller button stands for, or Key::Unknown.
    static engine::Key KeyFor(SDL_GameControllerButton button);

private:
    struct Stick {
        bool left = false, right = false, up = false, down = false;
    };
    void Axis(const SDL_ControllerAxisEvent& motion, engine::Input& input);
    bool m_Started = false;
    std::vector<SDL_GameController*> m_Open;
    Stick m_Stick;
};

} // namespace sawdust
