/*
 * Plays rumble on a game controller opened on demand: the handle is kept between calls, and the
 * search runs again only when none is held or the held one has been detached.
 */
#include "platform/sdl/Rumble.h"

#include <SDL.h>

#include <algorithm>

namespace sawdust {

SdlRumble::SdlRumble() { m_Started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0; }

SdlRumble::~SdlRumble() {
    if (m_Controller) SDL_GameControllerClose(static_cast<SDL_GameController*>(m_Controller));
    if (m_Started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlRumble::Rumble(float strength, float seconds) {
    if (!m_Started) return;
    auto* controller = static_cast<SDL_GameController*>(m_Controller);
    if (controller && !SDL_GameControllerGetAttached(controller)) {
        SDL_GameControllerClose(controller);
        controller = nullptr;
    }
    for (int i = 0; !controller && i < SDL_NumJoysticks(); ++i) {
        if (SDL_IsGameController(i)) controller = SDL_GameControllerOpen(i);
    }
    // Stored even when null, so the destructor never closes a handle already closed above.
    m_Controller = controller;
    if (!controller) return;
    // Strength 0.5 gives the light motor 32767 and the heavy one a third, 10922; from 0.6 up both
    // get the same level.
    const auto level = static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 0xFFFF);
    // The heavy motor carries the strong kinds, the light one every kind.
    const Uint16 low = strength >= 0.6f ? level : static_cast<Uint16>(level / 3);
    SDL_GameControllerRumble(controller, low, level, static_cast<Uint32>(std::max(0.0f, seconds) * 1000.0f + 0.5f));
}

std::shared_ptr<IHapticsDevice> OpenHaptics() { return std::make_shared<SdlRumble>(); }

} // namespace sawdust
