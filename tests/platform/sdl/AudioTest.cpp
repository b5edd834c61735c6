// The desktop's sound device on SDL's disk driver (mixing into /dev/null), so it runs without a
// sound card. The device opens SDL_mixer itself; linked here too, it is the same library, and
// the test reads the mixer's state through it.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/sdl/Audio.h"
#include "support/SpecialFiles.h"

namespace {

using sawdust::SdlAudioDevice;

class SdlAudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
        m_Device = SdlAudioDevice::Open(sawdust::AudioFolder());
        ASSERT_TRUE(m_Device) << "the disk driver gave no sound device";
    }
    void TearDown() override { m_Device.reset(); }

    // The length as the whole clip decoded into memory says it.
    static float DecodedLength(const std::string& name) {
        Mix_Chunk* chunk = Mix_LoadWAV((sawdust::AudioFolder() + "/" + name + ".ogg").c_str());
        if (!chunk) return -1.0f;
        int frequency = 0, channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&frequency, &format, &channels);
        const int bytesPerSecond = frequency * channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
        const float seconds = static_cast<float>(chunk->alen) / static_cast<float>(bytesPerSecond);
        Mix_FreeChunk(chunk);
        return seconds;
    }

    int Load(const std::string& name, float& length) {
        std::string error;
        const int id = m_NextId++;
        EXPECT_TRUE(m_Device->Load(name, id, length, error)) << name << ": " << error;
        return id;
    }

    std::unique_ptr<SdlAudioDevice> m_Device;
    int m_NextId = 0;
};

TEST_F(SdlAudioDeviceTest, EveryClipReportsTheLengthItHasDecoded) {
    // The engine ends a clip by this length, so a track cut short or run over would break the
    // playlist; the stream's own measure must agree with the samples to a frame or so.
    for (const char* name : {"music_0", "music_1", "button", "winning"}) {
        SCOPED_TRACE(name);
        float length = 0.0f;
        Load(name, length);
        const float decoded = DecodedLength(name);
        ASSERT_GT(decoded, 0.0f);
        EXPECT_NEAR(length, decoded, 0.005f);
    }
    float length = 0.0f;
    std::string error;
    EXPECT_FALSE(m_Device->Load("no_such_clip", m_NextId, length, error));
    EXPECT_NE(error.find("no_such_clip"), std::string::npos) << error;
}

TEST_F(SdlAudioDeviceTest, AFifoADeviceOrAFolderInAClipsPlaceIsRefusedAtOnce) {
    // SDL_mixer opens the file itself: a FIFO there held the game in open() for good.
    const std::string folder = testing::TempDir() + "sawdust-clips-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    std::unique_ptr<SdlAudioDevice> device = std::move(m_Device);
    device.reset();
    device = SdlAudioDevice::Open(folder);
    ASSERT_TRUE(device);
    const std::string path = folder + "/clip.ogg";
    for (const specialfiles::Special& s : specialfiles::Kinds()) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(specialfiles::Make(path, s.kind));
        bool loaded = true;
        float length = 0.0f;
        std::string error;
        ASSERT_TRUE(specialfiles::FinishesInTime([&] { loaded = device->Load("clip", 0, length, error); }, path))
            << "blocked on it";
        EXPECT_FALSE(loaded);
        EXPECT_EQ(error, path + ": " + s.says);
    }
    device.reset();
    std::filesystem::remove_all(folder);
}

TEST_F(SdlAudioDeviceTest, MusicPlaysOnTheStreamBesideEffectsAndFollowsItsVoice) {
    float length = 0.0f;
    const int music0 = Load("music_0", length);
    const int music1 = Load("music_1", length);
    const int effect = Load("button", length);
    constexpr int musicVoice = 0, effectVoice = 2, otherVoice = 4;

    m_Device->Play(musicVoice, music0, 0.5f);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_Playing(musicVoice), 0) << "the track was decoded onto a channel, not streamed";
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
    m_Device->Play(effectVoice, effect, 1.0f);
    EXPECT_EQ(Mix_Playing(effectVoice), 1);
    EXPECT_EQ(Mix_PlayingMusic(), 1) << "an effect stopped the music";

    m_Device->Pause(musicVoice);
    EXPECT_EQ(Mix_PausedMusic(), 1);
    EXPECT_EQ(Mix_Paused(effectVoice), 0);
    m_Device->Resume(musicVoice);
    EXPECT_EQ(Mix_PausedMusic(), 0);

    // The master volume does not reach the stream: muting must silence it on its own, keep a
    // volume change made meanwhile, and bring that back.
    m_Device->SetMuted(true);
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    m_Device->SetVolume(musicVoice, 0.25f);
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    m_Device->SetMuted(false);
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 4);

    // A paused track replaced by the next one: the next one sounds.
    m_Device->Pause(musicVoice);
    m_Device->Play(musicVoice, music1, 0.5f);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_PausedMusic(), 0);

    // Another voice takes the stream; the old one no longer reaches it.
    m_Device->Play(otherVoice, music0, 1.0f);
    m_Device->Stop(musicVoice);
    m_Device->SetVolume(musicVoice, 0.0f);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME);
    m_Device->Stop(otherVoice);
    EXPECT_EQ(Mix_PlayingMusic(), 0);

    // An effect started on the voice that holds the stream replaces the track.
    m_Device->Play(otherVoice, music1, 1.0f);
    m_Device->Play(otherVoice, effect, 1.0f);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    EXPECT_EQ(Mix_Playing(otherVoice), 1);

    // Reloading a playing track and closing the device with music playing free it safely.
    std::string error;
    m_Device->Play(musicVoice, music0, 1.0f);
    EXPECT_TRUE(m_Device->Load("music_0", music0, length, error)) << error;
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    m_Device->Play(musicVoice, music0, 1.0f);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
}

} // namespace
