/*
 * Routes the flow's screen requests through slots kept per game context: each getter looks its
 * slot up afresh and falls back to the recorder when no live screen is there.
 */
#include "flow/IScreens.h"

#include <string>

#include "infra/GameContext.h"
#include "infra/InterfaceRef.h"
#include "infra/MonoSingleton.h"
#include "services/Services.h"

namespace {

struct Slots {
    // One recorder implements all three interfaces, so calls to different empty slots land in one
    // log in call order.
    RecordingScreens standIn{Services::StandInLog()};
    InterfaceRef<IGameplayScreen> gameplay;
    InterfaceRef<IResultScreen> result;
    InterfaceRef<IScreenManager> manager;
};

Slots& State() {
    Slots& slots = GameContext::Local<Slots>();
    // Runs once per process, on the first State() call, so further game contexts don't register
    // Reset again.
    static const bool registered = [] {
        SingletonRegistry::Register(&Screens::Reset);
        return true;
    }();
    (void)registered;
    return slots;
}

} // namespace

void RecordingScreens::SetHintCount(int32_t count) { m_Log->Note("SetHintCount", std::to_string(count)); }

IGameplayScreen& Screens::Gameplay() {
    if (IGameplayScreen* screen = State().gameplay.Get()) return *screen;
    return State().standIn;
}

IResultScreen& Screens::Result() {
    if (IResultScreen* screen = State().result.Get()) return *screen;
    return State().standIn;
}

IScreenManager& Screens::Manager() {
    if (IScreenManager* manager = State().manager.Get()) return *manager;
    return State().standIn;
}

void Screens::Install(IGameplayScreen* screen) { State().gameplay = InterfaceRef<IGameplayScreen>(screen); }
void Screens::Install(IResultScreen* screen) { State().result = InterfaceRef<IResultScreen>(screen); }
void Screens::Install(IScreenManager* manager) { State().manager = InterfaceRef<IScreenManager>(manager); }

void Screens::Reset() {
    // Clears only the current context's slots; the recorder and its log stay untouched.
    Slots& s = State();
    s.gameplay = {};
    s.result = {};
    s.manager = {};
}
