#pragma once
#include <memory>

#include "services/VibrationManager.h"

namespace sawdust {

// A connected game controller's rumble. Without a controller it does nothing; one plugged in
// later is found at the next buzz.
class SdlRumble : public IHapticsDevice {
public:
    SdlRumble();
    ~SdlRumble() override;
    SdlRumble(const SdlRumble&) = delete;
    SdlRumble& operator=(const SdlRumble&) = delete;
    void Rumble(float strength, float seconds) override;

private:
    bool m_Started = false;
    void* m_Controller = nullptr; // SDL_GameController
};

// What buzzes on this front end: the controller's rumble on the desktop, the phone's
// vibration in the browser (platform/web).
std::shared_ptr<IHapticsDevice> OpenHaptics();

} // namespace sawdust
