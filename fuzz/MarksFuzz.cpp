// The completion marks read from arbitrary stored strings: each level's mark is the digit at its
// place (0 where there is none), a win marks exactly its level, and what is saved reads back
// the same after a restart.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/World.h"
#include "infra/EventHandler.h"
#include "infra/MonoSingleton.h"
#include "progress/LevelManager.h"
#include "progress/PlayerData.h"

using fuzzcheck::Require;

namespace {

// Singletons, event handlers and the level totals are static and outlive a world, so a second Run
// in the same process must clear or set them before it builds its nodes. The store is only
// borrowed and must outlive the Run.
struct Run {
    Run(engine::IPreferenceStore& store, int32_t normal, int32_t hard) {
        SingletonRegistry::ResetAll();
        EventHandler::ResetForTests();
        PlayerData::ThisRun().totalLevel = normal;
        PlayerData::ThisRun().totalHardLevel = hard;
        world.SetPrefs(&store);
        PlayerData* data = world.CreateNode("PlayerData")->AddComponent<PlayerData>();
        marks = world.CreateNode("LevelManager")->AddComponent<LevelManager>();
        marks->SetPlayerData(data);
        world.Tick(1.0f / 60.0f);
    }
    engine::World world;
    // Set by the constructor and not owned here; use it only while this Run lives.
    LevelManager* marks = nullptr;
};

// A separate model of the reading rule to compare with: "1x3" with a count of 5 gives 1, 0, 3, 0,
// 0, and characters past the count are ignored.
std::vector<int32_t> Expected(const std::string& stored, int32_t count) {
    std::vector<int32_t> marks(static_cast<size_t>(count), 0);
    for (size_t i = 0; i < marks.size() && i < stored.size(); ++i)
        if (stored[i] >= '0' && stored[i] <= '9') marks[i] = stored[i] - '0';
    return marks;
}

} // namespace

// Input: normal count, hard count, won level (signed; its top bit picks the list), then the
// "Apple" string, a newline, and the "AppleHard" string.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    engine::Log::Clear();
    // Counts run from 0 to 63; with 0 the list is empty and every win in it must be refused.
    const int32_t normal = data[0] % 64, hard = data[1] % 64;
    const bool winHard = (data[2] & 0x80) != 0;
    // Gives -8 to 119, so wins fall before, inside and past the list: byte 0x85 is a win at -3 in
    // the hard list.
    const int32_t winLevel = static_cast<int32_t>(data[2] & 0x7f) - 8;
    const std::string rest(reinterpret_cast<const char*>(data + 3), size - 3);
    const size_t split = rest.find('\n');
    // Without a newline, split is npos and the whole rest becomes the normal string.
    const std::string apple = rest.substr(0, split);
    const std::string appleHard = split == std::string::npos ? std::string() : rest.substr(split + 1);

    engine::MemoryPreferenceStore store;
    store.SetString(PrefKey::Apple, apple);
    store.SetString(PrefKey::AppleHard, appleHard);
    std::vector<int32_t> normalMarks = Expected(apple, normal), hardMarks = Expected(appleHard, hard);
    bool inList = false;
    {
        Run run(store, normal, hard);
        Require(run.marks->Marks(false) == normalMarks && run.marks->Marks(true) == hardMarks, "marks read wrongly");
        inList = winLevel >= 0 && winLevel < (winHard ? hard : normal);
        Require(run.marks->RecordWin(winHard, winLevel) == inList, "a win outside the list was taken or one inside refused");
        // The mark becomes 1 whatever digit stood there. A refused win leaves the model alone, so
        // the next check also proves that nothing moved.
        if (inList) (winHard ? hardMarks : normalMarks)[static_cast<size_t>(winLevel)] = 1;
        Require(run.marks->Marks(false) == normalMarks && run.marks->Marks(true) == hardMarks, "a win marked the wrong level");
    }
    if (inList) {
        // Both keys are compared, so the list that was not won must be in its stored form too.
        Require(store.GetString(PrefKey::Apple) == LevelManager::StoredForm(normalMarks) &&
                    store.GetString(PrefKey::AppleHard) == LevelManager::StoredForm(hardMarks),
                "the saved strings are not the marks");
    } else {
        Require(store.GetString(PrefKey::Apple) == apple && store.GetString(PrefKey::AppleHard) == appleHard,
                "a refused win changed the saved strings");
    }
    {
        // The first Run is gone by now, so these marks can come only from the store.
        Run restart(store, normal, hard);
        Require(restart.marks->Marks(false) == normalMarks && restart.marks->Marks(true) == hardMarks,
                "the marks changed across a restart");
    }
    // libFuzzer calls this function repeatedly in one process, so static state must not reach the
    // next input.
    SingletonRegistry::ResetAll();
    EventHandler::ResetForTests();
    PlayerData::ResetStatics();
    return 0;
}
