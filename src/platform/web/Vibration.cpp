// The phone's vibration motor through the browser's navigator.vibrate, where it has one (most
// Android browsers; not iOS). The interface has no strength, so a weak buzz is played as short
// pulses with pauses between them, which a phone's motor feels as lighter.
#include <emscripten.h>

#include <memory>

#include "platform/sdl/Rumble.h"

namespace sawdust {

namespace {

EM_JS(void, sawdust_vibrate, (float strength, float seconds), { Module.sawdustVibrate(strength, seconds); });

class BrowserVibration : public IHapticsDevice {
public:
    void Rumble(float strength, float seconds) override { sawdust_vibrate(strength, seconds); }
};

} // namespace

std::shared_ptr<IHapticsDevice> OpenHaptics() { return std::make_shared<BrowserVibration>(); }

} // namespace sawdust
