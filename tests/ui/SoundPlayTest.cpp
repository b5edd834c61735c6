#include "ui/AppFixture.h"

#include <algorithm>
#include <map>

#include "engine/audio/Audio.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "flow/GameManager.h"
#include "progress/PlayerData.h"
#include "services/SoundManager.h"
#include "ui/Gameplay.h"
#include "ui/GameplayButton.h"
#include "ui/LevelList.h"
#include "ui/Panels.h"
#include "ui/Home.h"
#include "ui/Result.h"
#include "ui/UIManager.h"
#include "worm/WormController.h"
#include "platform/files/RegularFile.h"

namespace apptest {
namespace {

using engine::RecordingAudioDevice;

Menu_Item* CellOf(const MenuZone& list, int level) {
    for (Menu_HorItem* row : list.ListUIItems) {
        for (Menu_Item* cell : {row->Menu_Item01, row->Menu_Item02}) {
            if (row->GetNode().ActiveSelf() && cell->GetNode().ActiveSelf() && cell->LevelData.Level == level) return cell;
        }
    }
    return nullptr;
}

class SoundPlayTest : public AppTest {
protected:
    // The device is made before the world and outlives it.
    void SetUp() override {
        AppTest::SetUp();
        lengths = {{"eating_0", 0.28f}, {"eating_1", 0.3f}, {"eating_2", 0.26f}, {"eating_3", 0.32f},
                   {"music_0", 15.0f},  {"music_1", 20.0f}, {"winning", 2.2f}};
        for (const auto& [name, seconds] : lengths) device.SetLength(name, seconds);
        device.SetDefaultLength(0.5f);
        world->Audio().SetDevice(&device);
    }

    float Length(const std::string& clip) const {
        auto it = lengths.find(clip);
        return it == lengths.end() ? 0.5f : it->second;
    }

    // Whether another voice was still sounding this clip when the play at `index` began.
    bool Stacked(const std::vector<RecordingAudioDevice::Event>& plays, size_t index) const {
        const auto& now = plays[index];
        for (size_t i = 0; i < index; ++i) {
            const auto& before = plays[i];
            if (before.voice == now.voice || before.clip != now.clip) continue;
            if (before.time + Length(before.clip) <= now.time + 1e-9) continue;
            bool cut = false; // a later play on that voice ended it
            for (size_t k = i + 1; k < index; ++k) cut = cut || plays[k].voice == before.voice;
            if (!cut) return true;
        }
        return false;
    }

    std::map<std::string, float> lengths;
    RecordingAudioDevice device{[this] { return world ? world->UnscaledTime() : 0.0; }};
};

TEST_F(SoundPlayTest, ALevelPlayedFromTheListSoundsEachMomentAtItsVolumeWhileThePlaylistMovesOn) {
    prefs.SetInt(PrefKey::FirstOpen, 1);
    // Three bites in a row: a 4 x 1 block whose blueprint is its right cell.
    auto normal = Levels(3, false);
    normal[0].LevelData.Width = 4;
    normal[0].LevelData.ListPosBluePrintBlock = {{4, 1}};
    world->SetPrefs(&prefs);
    engine::UiSystem::Of(*world).SetScreenSize(1080, 1920);
    app = BuildApp(*world, normal, Levels(2, true), {std::string(SAWDUST_ASSET_DIR) + "/screens", std::nullopt, platform::RegularFileReader()});
    ASSERT_TRUE(app.error.empty()) << app.error;
    SoundManager* sound = SoundManager::Create(*world, app.scene.playerData);
    UIManager& ui = *app.ui;
    Run(1.5);

    Tap(&CellOf(*ui.pfb_Home->MenuZone, 0)->btnClick->GetNode());
    const double picked = world->UnscaledTime();
    Run(4.0);
    ASSERT_TRUE(app.scene.worm->CanMove);
    Tap(&ui.pfb_Gameplay->btnRight->GetNode());
    Run(0.4);
    Press(engine::Key::Right);
    Run(0.4);
    Press(engine::Key::Right);
    Run(0.3);
    ASSERT_TRUE(app.scene.game->win);
    Run(4.0);
    ASSERT_TRUE(ui.pfb_Result->IsVisible());
    Run(40.0);

    // Every effect at the stored effect volume (0.5) times its factor, 40 % when stacked.
    const auto plays = device.Plays();
    const int musicVoice = sound->backgroundMusicSource->Index() * 2;
    std::vector<std::string> effects, music;
    std::vector<RecordingAudioDevice::Event> effectPlays;
    for (const auto& e : plays) {
        if (e.voice == musicVoice) {
            music.push_back(e.clip);
            EXPECT_FLOAT_EQ(e.volume, 0.0f) << "each track fades in";
        } else {
            effects.push_back(e.clip.rfind("eating_", 0) == 0 ? "bite" : e.clip);
            effectPlays.push_back(e);
        }
    }
    // The last bite sounds once its outlines are redrawn, just after the win's gloss.
    EXPECT_EQ(effects, (std::vector<std::string>{"woodClosing", "button", "bite", "bite", "glossing", "bite", "winning"}));
    for (size_t i = 0; i < effectPlays.size(); ++i) {
        const auto& e = effectPlays[i];
        const float factor = e.clip == "winning" ? 0.5f : 1.0f;
        SCOPED_TRACE(e.clip);
        EXPECT_FLOAT_EQ(e.volume, 0.5f * factor * (Stacked(effectPlays, i) ? 0.4f : 1.0f));
    }
    EXPECT_NEAR(effectPlays[0].time, picked, 1e-6);
    EXPECT_NEAR(effectPlays[6].time - effectPlays[4].time, 2.3, 0.05) << "after the 1.3 s wait and the 1 s slide";
    // 20 s, then 15 s, then 20 s again: the playlist goes round from element 1.
    EXPECT_EQ(music, (std::vector<std::string>{"music_1", "music_0", "music_1"}));

    // Settings over the result: the slider moves the music at once, and a reset during play
    // brings the stored defaults back to the controls and the sound alike.
    pfb_Settings& settings = *ui.pfb_Settings;
    settings.OnSettings();
    settings.musicSlider->SetValue(0.9f);
    settings.sfxSlider->SetValue(0.7f);
    EXPECT_FLOAT_EQ(sound->backgroundMusicSource->Volume(), 0.9f);
    for (const engine::AudioSource* s : sound->audioSources) EXPECT_FLOAT_EQ(s->Volume(), 0.7f);
    settings.ResetProgress();
    Run(1.0);
    PlayerData& data = *app.scene.playerData;
    EXPECT_FLOAT_EQ(data.MusicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(settings.musicSlider->Value(), 0.3f);
    EXPECT_FLOAT_EQ(settings.sfxSlider->Value(), 0.5f);
    EXPECT_FLOAT_EQ(sound->backgroundMusicSource->Volume(), 0.3f);
    for (const engine::AudioSource* s : sound->audioSources) EXPECT_FLOAT_EQ(s->Volume(), 0.5f);
}

} // namespace
} // namespace apptest
