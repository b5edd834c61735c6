/*
 * Plays clips through a recording device that makes no sound but lists the commands it gets, so
 * the tests can compare a source's state with what reached the device. Lengths and missing clips
 * are set on the device before the clip is requested.
 */
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/World.h"

using namespace engine;

namespace {

TEST(Audio, ASourcePlaysItsClipOnceOnRealTimeAndPauseKeepsThePlace) {
    // Declared before the world, which gets only its address, so the device is destroyed after the
    // world.
    RecordingAudioDevice device;
    World world;
    world.Audio().SetDevice(&device);
    device.SetLength("tick", 0.5f);
    world.SetTimeScale(0.0f); // a paused game still hears its sounds through
    AudioSource* source = world.Audio().CreateSource();
    source->clip = world.Audio().Clip("tick");
    source->SetVolume(0.7f);
    source->Play();
    for (int i = 0; i < 15; ++i) world.Tick(0.01f);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NEAR(source->Time(), 0.15, 1e-6);
    source->Pause();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(source->IsPaused());
    // A full second of pause, twice the clip's length: the place must hold at 0.15 s. The 34
    // frames after it reach 0.49 s, and the last one passes 0.5 s.
    for (int i = 0; i < 100; ++i) world.Tick(0.01f);
    source->UnPause();
    for (int i = 0; i < 34; ++i) world.Tick(0.01f);
    EXPECT_TRUE(source->IsPlaying());
    world.Tick(0.02f);
    EXPECT_FALSE(source->IsPlaying()) << "played once, no loop";

    using K = RecordingAudioDevice::Kind;
    ASSERT_EQ(device.Events().size(), 3u);
    EXPECT_EQ(device.Events()[0].kind, K::Play);
    EXPECT_FLOAT_EQ(device.Events()[0].volume, 0.7f);
    EXPECT_EQ(device.Events()[1].kind, K::Pause);
    EXPECT_EQ(device.Events()[2].kind, K::Resume);
}

TEST(Audio, AClipThatCannotBeReadLogsOnceAndPlaysNothing) {
    Log::Clear();
    RecordingAudioDevice device;
    World world;
    world.Audio().SetDevice(&device);
    device.SetMissing("gone");
    const AudioClip* a = world.Audio().Clip("gone");
    // The failed clip is kept and returned again, so a second request does not log a second line.
    EXPECT_EQ(world.Audio().Clip("gone"), a) << "read once";
    EXPECT_FALSE(a->loaded);
    EXPECT_EQ(Log::Count("Sound 'gone' could not be read (no such file); it stays silent"), 1);
    AudioSource* source = world.Audio().CreateSource();
    source->clip = a;
    source->Play();
    source->PlayOneShot(a, 1.0f);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(device.Events().empty());

    // No device at all: every clip is silent and nothing is logged.
    Log::Clear();
    World quiet;
    const AudioClip* b = quiet.Audio().Clip("tick");
    EXPECT_FALSE(b->loaded);
    EXPECT_TRUE(Log::Entries().empty());
}

} // namespace
