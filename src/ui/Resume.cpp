#include "ui/Resume.h"

#include <cmath>

#include "board/RawBlockManager.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "flow/Facade.h"
#include "flow/GameManager.h"
#include "flow/LevelScene.h"
#include "progress/PlayerData.h"
#include "services/Services.h"
#include "ui/Gameplay.h"
#include "worm/UndoManager.h"
#include "worm/WormController.h"

namespace {

// What a replay sends to the speakers and the motor: nothing. The player hears the board
// arrive, not a burst of every bite played since.
class Silence : public ISound, public IHaptics {
public:
    void PlaySound(std::string_view, float) override {}
    void PlayEatSound() override {}
    void UpdateVolume() override {}
    void PlayVibrationByType(VIBRATION_TYPE) override {}
    void PlayDefault() override {}
};

size_t HistorySize() {
    const UndoManager* history = UndoManager::HasInstance() ? UndoManager::Instance() : nullptr;
    return history ? history->movementDatas.size() : 0;
}

} // namespace

bool PlayKeeper::AtRest() const {
    GameManager* game = GameManager::HasInstance() ? GameManager::Instance() : nullptr;
    if (!game) return false;
    LevelScene scene;
    scene.game = game;
    scene.worm = game->WormController;
    scene.wood = game->RawBlockManager;
    scene.blueprint = game->BluePrintManager;
    // The undo button's own gap after an undo is part of the rest a command waits for.
    return SceneAtRest(scene) && !(screen && screen->beingUndo);
}

namespace {
bool WormFree() {
    const WormController* worm = WormController::HasInstance() ? WormController::Instance() : nullptr;
    return worm && worm->CanMove && !worm->waitingToMove;
}
} // namespace

PlayKeeper::Before PlayKeeper::Measure() const {
    return {HistorySize(), WormFree(), AtRest(), GetWorld().UnscaledTime()};
}

void PlayKeeper::OnLevelShown() {
    GameManager* game = GameManager::HasInstance() ? GameManager::Instance() : nullptr;
    PlayerData* data = Facade::Data();
    if (!game || !data) return;
    if (game->ownLevel || game->dailyDay >= 0) {
        // A day's level or one of the player's own is no place in the lists: it is not kept,
        // and a list level left mid-play stays kept for its Continue.
        m_InLevel = false;
        SetOffered(false);
        return;
    }
    const bool hard = game->hard;
    const int32_t level = hard ? data->CurrentHardLevel() : data->CurrentLevel();
    const bool again = m_InLevel && hard == m_Hard && level == m_Level;
    m_InLevel = true;
    m_Hard = hard;
    m_Level = level;
    m_Dropped = false;
    m_Play.hard = hard;
    m_Play.level = level;
    m_Play.commands.clear();
    m_Play.commands.reserve(256);
    m_Count = 0;
    m_LastTime = GetWorld().UnscaledTime();
    if (again) {
        // A reset or a hint's rebuild starts this level over: nothing of the old play is kept.
        Drop();
        SetOffered(false);
        return;
    }
    const std::optional<KeptPlay> kept = ReadKeptPlay(data->Store());
    SetOffered(kept && kept->hard == hard && kept->level == level && !kept->commands.empty());
}

void PlayKeeper::OnLeftLevel() {
    m_InLevel = false;
    SetOffered(false);
}

void PlayKeeper::SetOffered(bool offered) {
    m_Offered = offered;
    if (continueButton) continueButton->SetActive(offered);
}

void PlayKeeper::Taken(char letter, const Before& before) {
    const size_t after = HistorySize();
    // A step that walks off the board takes its own entry out again as the hand comes for
    // the worm: the worm stops taking commands all the same.
    const bool taken = letter == 'Z'   ? after < before.history
                       : letter == 'Y' ? after > before.history
                                       : after > before.history || (before.wormFree && !WormFree());
    if (!taken || !m_InLevel) return;
    if (m_Count >= KeptPlay::kMaxCommands) {
        // Longer than any play a player would want back: keep nothing rather than junk.
        if (!m_Dropped) Drop();
        return;
    }
    ++m_Count;
    const double now = GetWorld().UnscaledTime();
    // A replay keeps each command as it was kept: one due before the Continue tap goes in late,
    // on a board that rests all the same.
    const int64_t wait = m_Replaying ? m_ReplayWait : before.atRest ? -1 : std::llround((now - m_LastTime) * 1e6);
    m_LastTime = now;
    KeptPlay::Append(m_Play.commands, letter, wait);
    if (m_Replaying) return; // the replay writes once, at its end, if at all
    SetOffered(false);
    Write();
}

void PlayKeeper::Write() {
    PlayerData* data = Facade::Data();
    if (!data) return;
    GameManager* game = GameManager::HasInstance() ? GameManager::Instance() : nullptr;
    if (game && game->win) {
        Drop();
        return;
    }
    m_Play.Format(m_Text);
    const engine::PreferenceGroup group(data->Store()); // the whole list or the one before it
    data->Store().SetString(PrefKey::Resume, m_Text);
    m_Dropped = false;
}

void PlayKeeper::Drop() {
    m_Dropped = true;
    PlayerData* data = Facade::Data();
    if (!data || !data->Store().HasKey(PrefKey::Resume)) return;
    const engine::PreferenceGroup group(data->Store());
    data->Store().DeleteKey(PrefKey::Resume);
}

void PlayKeeper::Update() {
    // A win ends the play: there is nothing left to take up.
    if (!m_InLevel || m_Dropped || m_Replaying) return;
    const GameManager* game = GameManager::HasInstance() ? GameManager::Instance() : nullptr;
    if (game && game->win) {
        Drop();
        SetOffered(false);
    }
}

void PlayKeeper::OnContinue() {
    if (!m_Offered || m_Replaying) return;
    SetOffered(false);
    GetWorld().AfterFrame([ref = engine::Ref<PlayKeeper>(this)] {
        if (PlayKeeper* keeper = ref.Get()) keeper->Replay();
    });
}

void PlayKeeper::Replay() {
    PlayerData* data = Facade::Data();
    if (!data || !screen || !m_InLevel) return;
    const std::optional<KeptPlay> kept = ReadKeptPlay(data->Store());
    if (!kept || kept->hard != m_Hard || kept->level != m_Level || !m_Play.commands.empty()) return;

    Silence silence;
    ISound& sound = Services::Sound();
    IHaptics& haptics = Services::Haptics();
    Services::Install(static_cast<ISound*>(&silence));
    Services::Install(static_cast<IHaptics*>(&silence));
    m_Replaying = true;

    engine::World& world = GetWorld();
    bool stuck = false;
    size_t at = 0;
    KeptPlay::Command command;
    while (!stuck && KeptPlay::Next(kept->commands, at, command)) {
        const double give_up = world.UnscaledTime() + kPatience;
        if (command.waitMicros < 0) {
            while (!AtRest() && !(stuck = world.UnscaledTime() >= give_up)) world.Tick(kFrame);
        } else {
            // Sent while the board still moved: at the same moment after the command before.
            const double due = m_LastTime + static_cast<double>(command.waitMicros) * 1e-6;
            while (world.UnscaledTime() < due - 1e-9) {
                world.Tick(static_cast<float>(std::min<double>(kFrame, due - world.UnscaledTime())));
            }
        }
        if (stuck) break;
        m_ReplayWait = command.waitMicros;
        switch (command.letter) {
        case 'U': screen->OnUp(); break;
        case 'D': screen->OnDown(); break;
        case 'L': screen->OnLeft(); break;
        case 'R': screen->OnRight(); break;
        case 'Z': screen->OnUndo(); break;
        default: screen->OnRedo(); break;
        }
    }

    m_Replaying = false;
    Services::Install(&sound);
    Services::Install(&haptics);
    if (m_Play.commands != kept->commands) {
        // The level is not the one the commands were played on (a new version of it): keep
        // what the board now is.
        engine::Log::Warning("resume: " + std::to_string(kept->commands.size()) +
                             " characters of kept commands did not all play again");
        Write();
    }
}
