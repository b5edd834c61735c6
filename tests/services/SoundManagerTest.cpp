#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/World.h"
#include "infra/MonoSingleton.h"
#include "progress/PlayerData.h"
#include "services/Services.h"
#include "services/SoundManager.h"

using engine::AudioSource;
using engine::RecordingAudioDevice;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A world with a recording device, stored volumes 0.5 (effects) and 0.3 (music), and the
// sound manager built as the game builds it. Effects last 1 s unless a test says otherwise.
class SoundManagerTest : public ::testing::Test {
protected:
    // The device goes in before any sound is made, so that the manager's clips get their lengths
    // from it.
    void SetUp() override {
        SingletonRegistry::ResetAll();
        engine::Log::Clear();
        world.Audio().SetDevice(&device);
        device.SetDefaultLength(1.0f);
        data = world.CreateNode("PlayerData")->AddComponent<PlayerData>();
    }
    void TearDown() override { SingletonRegistry::ResetAll(); }

    // Music tracks of these lengths (none: no music at all) before the manager is made.
    void Build(std::vector<float> tracks = {}) {
        for (size_t i = 0; i < 2; ++i) device.SetLength(SoundFile::music[i], i < tracks.size() ? tracks[i] : 0.0f);
        sound = SoundManager::Create(world, data);
        // Emptying the list is what makes a silent playlist, so tests of effects see no music
        // among the device's plays.
        if (tracks.empty()) sound->musics.clear();
        // A third track when asked, made from one more clip name.
        if (tracks.size() > 2) {
            device.SetLength("music_extra", tracks[2]);
            sound->musics.push_back(world.Audio().Clip("music_extra"));
        }
        // Cuts the list to the number asked for, which matters for a single track; with two or
        // three it changes nothing.
        sound->musics.resize(tracks.size());
    }
    // Rounds to whole frames: 1.1 s becomes 66 ticks. Adding 0.5 keeps a result just under a whole
    // number from losing a frame.
    void Run(double seconds) {
        const int frames = static_cast<int>(seconds / kFrame + 0.5);
        for (int i = 0; i < frames; ++i) world.Tick(kFrame);
    }
    // Picks music out of all plays by voice number, which for these plays is twice the index of
    // the source.
    std::vector<std::string> MusicPlays() const {
        std::vector<std::string> out;
        for (const auto& e : device.Plays()) {
            if (e.voice == sound->backgroundMusicSource->Index() * 2) out.push_back(e.clip);
        }
        return out;
    }

    // The device outlives the world, whose last act stops every source.
    RecordingAudioDevice device{[this] { return world.UnscaledTime(); }};
    engine::World world;
    PlayerData* data = nullptr;
    SoundManager* sound = nullptr;
};

TEST_F(SoundManagerTest, EffectsTakeTheFirstIdleSourceAndAFullPoolCutsOffInTurn) {
    // Five seconds keeps every source busy while the pool fills up; at the default of one second
    // the result would depend on timing more.
    for (const char* name : {"button", "winning", "glossing", "woodClosing", "yes", "papering"}) device.SetLength(name, 5.0f);
    Build();
    // Four sources for the first four effects, so the fifth is the first to find none free.
    sound->audioSources.resize(4);
    auto& pool = sound->audioSources;
    sound->PlaySound(SoundClip::button, 1.0f);
    sound->PlaySound(SoundClip::winning, 0.5f);
    sound->PlaySound(SoundClip::glossing, 1.0f);
    sound->PlaySound(SoundClip::woodClosing, 1.0f);
    EXPECT_EQ(pool[1]->clip, sound->winning);
    // The stored 0.5 times the 0.5 asked for.
    EXPECT_FLOAT_EQ(pool[1]->Volume(), 0.25f);
    EXPECT_EQ(sound->currentSource, 0) << "a free source was found every time";

    // With no source idle, the one at currentSource is cut off and the turn moves on: "yes" takes
    // source 0 and leaves 1, then "papering" takes source 1 and leaves 2.
    sound->PlaySound(SoundClip::yes, 1.0f);
    EXPECT_EQ(pool[0]->clip, sound->yes);
    EXPECT_EQ(sound->currentSource, 1);
    sound->PlaySound(SoundClip::papering, 1.0f);
    EXPECT_EQ(pool[1]->clip, sound->papering);
    EXPECT_EQ(sound->currentSource, 2);
    for (AudioSource* s : pool) EXPECT_TRUE(s->IsPlaying());

    // Once a source is free again the walk takes it, and the turn stays where it was.
    Run(5.1);
    sound->PlaySound(SoundClip::button, 1.0f);
    EXPECT_EQ(pool[0]->clip, sound->button);
    EXPECT_EQ(sound->currentSource, 2);
}

TEST_F(SoundManagerTest, TheSameClipStackedOnItselfPlaysAtFortyPercent) {
    Build();
    sound->eating = {sound->button}; // one bite, so the pick is known
    sound->PlayEatSound();
    sound->PlayEatSound();
    sound->PlaySound(SoundClip::glossing, 1.0f); // another clip is not stacked
    const auto plays = device.Plays();
    ASSERT_EQ(plays.size(), 3u);
    // The stored 0.5 as it is, then 0.5 x 0.4 = 0.2 for the repeat, then 0.5 again for a different
    // clip.
    EXPECT_FLOAT_EQ(plays[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(plays[1].volume, 0.2f);
    EXPECT_FLOAT_EQ(plays[2].volume, 0.5f);
    Run(1.1); // both ended: a new bite is at full volume again
    sound->PlayEatSound();
    EXPECT_FLOAT_EQ(device.Plays().back().volume, 0.5f);
}

TEST_F(SoundManagerTest, BitesArePickedFromTheFourAtRandom) {
    Build();
    std::vector<int> seen(4, 0);
    // 200 picks should give about 50 of each, so more than 20 is a loose bound that an even pick
    // hardly misses. Each bite is left to end before the next, and with no music the last play is
    // the bite just made.
    for (int i = 0; i < 200; ++i) {
        sound->PlayEatSound();
        const std::string clip = device.Plays().back().clip;
        for (int k = 0; k < 4; ++k) seen[static_cast<size_t>(k)] += clip == SoundFile::eating[k];
        Run(1.1);
    }
    for (int n : seen) EXPECT_GT(n, 20);
}

TEST_F(SoundManagerTest, ThePlaylistStartsAtOnceWithElementOneAndMovesOnWithinASecondOfEachEnd) {
    Build({4.0f, 3.0f, 2.5f});
    world.Tick(kFrame);
    ASSERT_EQ(MusicPlays(), std::vector<std::string>{"music_1"});
    EXPECT_NEAR(device.Plays().front().time, kFrame, 1e-6) << "first check as the manager starts";
    Run(3.0 + 2.5 + 4.0 + 3.0 + 1.0);
    EXPECT_EQ(MusicPlays(), (std::vector<std::string>{"music_1", "music_extra", "music_0", "music_1", "music_extra"}));
    std::vector<double> starts;
    for (const auto& e : device.Plays()) starts.push_back(e.time);
    const double lengths[] = {3.0, 2.5, 4.0, 3.0};
    for (size_t i = 0; i + 1 < starts.size(); ++i) {
        const double gap = starts[i + 1] - (starts[i] + lengths[i]);
        EXPECT_GE(gap, -1e-6);
        EXPECT_LE(gap, 1.0 + kFrame);
    }
}

// At rest the music asks the world for no frame but the one at the end of its track: not one
// a second to look, and none at all without a sound device, where no track plays and so none
// fades in (a fade of a silent source had the window up 20 times a second).
TEST_F(SoundManagerTest, AtRestTheMusicWakesTheWorldOnlyAtTheEndOfATrack) {
    Build({40.0f, 30.0f});
    world.Tick(kFrame);
    ASSERT_EQ(MusicPlays(), std::vector<std::string>{"music_1"});
    Run(3.5); // the fade is over
    EXPECT_NEAR(world.SecondsUntilWork(), 30.0 - 3.5 - kFrame + SoundManager::kWatchMargin, 0.05);
    Run(30.0 - 3.5 + 0.1);
    EXPECT_EQ(MusicPlays(), (std::vector<std::string>{"music_1", "music_0"}));
    EXPECT_NEAR(device.Plays().back().time, 30.0 + kFrame + SoundManager::kWatchMargin, 2 * kFrame);
}

TEST_F(SoundManagerTest, WithoutASoundDeviceNothingWakesTheWorld) {
    world.Audio().SetDevice(nullptr);
    Build({40.0f, 30.0f});
    world.Tick(kFrame);
    Run(5.0);
    EXPECT_FALSE(sound->backgroundMusicSource->IsPlaying());
    EXPECT_FALSE(sound->fading.IsActive());
    EXPECT_EQ(world.SecondsUntilWork(), std::numeric_limits<double>::infinity());
}

TEST_F(SoundManagerTest, MusicFadesInOverThreeSecondsAndAVolumeChangeEndsTheFadeAtOnce) {
    Build({60.0f, 60.0f});
    AudioSource* music = sound->backgroundMusicSource;
    world.Tick(kFrame);
    EXPECT_NEAR(music->Volume(), 0.0f, 0.01f);
    Run(1.5);
    EXPECT_GT(music->Volume(), 0.05f);
    EXPECT_LT(music->Volume(), 0.3f);
    Run(1.6);
    EXPECT_FLOAT_EQ(music->Volume(), 0.3f);

    sound->PlayMusic(); // already playing: nothing changes
    EXPECT_EQ(MusicPlays().size(), 1u);
    EXPECT_EQ(sound->musicNumber, 1);

    // A new track, and the slider moves during its fade-in.
    music->Stop();
    sound->PlayMusic();
    Run(1.0);
    ASSERT_EQ(MusicPlays().size(), 2u);
    data->SetMusicVolume(0.8f);
    data->SetSFXVolume(0.1f);
    sound->UpdateVolume();
    EXPECT_FLOAT_EQ(music->Volume(), 0.8f);
    Run(3.0);
    EXPECT_FLOAT_EQ(music->Volume(), 0.8f);
    for (AudioSource* s : sound->audioSources) EXPECT_FLOAT_EQ(s->Volume(), 0.1f);
}

TEST_F(SoundManagerTest, PausedMusicKeepsItsPlaceAndResumesWithTheFade) {
    Build({10.0f, 10.0f});
    AudioSource* music = sound->backgroundMusicSource;
    Run(4.0);
    sound->PauseMusic();
    const double at = music->Time();
    // Longer than several rounds of the watch, which must not take the silent source for a
    // finished track.
    Run(5.0);
    EXPECT_EQ(MusicPlays().size(), 1u) << "the watch leaves paused music alone";
    EXPECT_DOUBLE_EQ(music->Time(), at);
    sound->ResumeMusic();
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_FLOAT_EQ(music->Volume(), 0.0f);
    Run(3.1);
    EXPECT_FLOAT_EQ(music->Volume(), 0.3f);
    // The track goes on from where it was paused. The 0.02 allows for a little more than one
    // frame.
    EXPECT_NEAR(music->Time(), at + 3.1, 0.02);
}

// Sound that was held back (a browser before its first touch) let out part-way through the
// playlist: it starts over at its first track, from the beginning, fading in.
TEST_F(SoundManagerTest, RestartingThePlaylistPlaysTheFirstTrackFromItsStartButLeavesPausedMusicAlone) {
    Build({4.0f, 3.0f});
    AudioSource* music = sound->backgroundMusicSource;
    Run(5.0); // the first track has ended and the second is under way
    ASSERT_EQ(MusicPlays(), (std::vector<std::string>{"music_1", "music_0"}));
    sound->RestartPlaylist();
    // Checked without a tick in between: the restart happens inside the call, not at the next look
    // of the watch.
    EXPECT_EQ(MusicPlays(), (std::vector<std::string>{"music_1", "music_0", "music_1"}));
    EXPECT_DOUBLE_EQ(music->Time(), 0.0);
    EXPECT_FLOAT_EQ(music->Volume(), 0.0f);
    Run(1.5);
    EXPECT_GT(music->Volume(), 0.05f);
    EXPECT_NEAR(music->Time(), 1.5, 0.02) << "the restarted track plays on";
    EXPECT_EQ(MusicPlays().size(), 3u);

    sound->PauseMusic();
    const double at = music->Time();
    // A pause wins over a restart: the source stays stopped at the same place.
    sound->RestartPlaylist();
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_DOUBLE_EQ(music->Time(), at);
}

TEST_F(SoundManagerTest, LosingFocusMutesAndPausesTheMusicAndComingBackFadesItIn) {
    Build({30.0f, 30.0f});
    Run(4.0);
    sound->OnApplicationFocus(false);
    EXPECT_TRUE(world.Audio().Muted());
    EXPECT_TRUE(sound->isMusicPaused);
    Run(2.0);
    sound->OnApplicationFocus(true);
    EXPECT_FALSE(world.Audio().Muted());
    EXPECT_TRUE(sound->backgroundMusicSource->IsPlaying());
    // Still one play, so the track was resumed and not begun again.
    EXPECT_EQ(MusicPlays().size(), 1u);
    EXPECT_FLOAT_EQ(sound->backgroundMusicSource->Volume(), 0.0f);
    Run(3.1);
    EXPECT_FLOAT_EQ(sound->backgroundMusicSource->Volume(), 0.3f);
}

TEST_F(SoundManagerTest, NoClipsNoPoolAndUnreadableFilesPlayNothingAndTheGameGoesOn) {
    // Has to come before Build, because the missing file is reported as the manager is made.
    device.SetMissing("button");
    Build();
    EXPECT_EQ(engine::Log::Count("Sound 'button' could not be read (no such file); it stays silent"), 1);
    sound->PlaySound(SoundClip::button, 1.0f);
    EXPECT_FALSE(sound->audioSources[0]->IsPlaying());
    EXPECT_TRUE(device.Plays().empty());
    Run(3.0); // an empty playlist: the watch finds nothing to play
    EXPECT_TRUE(device.Plays().empty());

    // Removes the pool and the bites, so each call below has to cope with an empty list and return
    // quietly.
    sound->audioSources.clear();
    sound->eating.clear();
    sound->PlaySound(SoundClip::yes, 1.0f);
    sound->PlayEatSound();
    sound->PlayOneShotSound(sound->yes, 1.0f);
    EXPECT_TRUE(device.Plays().empty());
}

TEST_F(SoundManagerTest, TheManagerTakesTheGamesCallsAndStopsEverythingWhenItGoes) {
    Build({30.0f, 30.0f});
    Services::Sound().PlaySound(SoundClip::glossing, 1.0f);
    // Six frames: the music has started and the one-second effect is still sounding, so there are
    // two sources to stop.
    Run(0.1);
    EXPECT_TRUE(Services::StandInLog().Calls().empty());
    world.Destroy(&sound->GetNode());
    // Lets the destruction take effect; after it sound must not be used, and the call below goes
    // through Services.
    world.Tick(kFrame);
    int stops = 0;
    // The comparison counts as 0 or 1, so this adds up the stop events.
    for (const auto& e : device.Events()) stops += e.kind == RecordingAudioDevice::Kind::Stop;
    EXPECT_EQ(stops, 2) << "the bite and the music";
    Services::Sound().PlaySound(SoundClip::glossing, 1.0f);
    EXPECT_EQ(Services::StandInLog().Count("PlaySound"), 1);
}

} // namespace
