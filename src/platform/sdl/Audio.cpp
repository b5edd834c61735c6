#include "platform/sdl/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "engine/Log.h"
#include "platform/store/AssetDir.h"

namespace sawdust {

namespace {
int MixVolume(float volume) { return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }
} // namespace

struct SdlAudioDevice::Impl {
    std::string folder;
    std::vector<Mix_Chunk*> chunks; // by clip id
    int channels = 0;
    int bytesPerSecond = 0;

    bool Voice(int voice) {
        if (voice < 0) return false;
        if (voice >= channels) {
            channels = Mix_AllocateChannels(voice + 1);
        }
        return voice < channels;
    }
    ~Impl() {
        // Everything stops before a chunk is freed under a playing channel.
        Mix_HaltChannel(-1);
        for (Mix_Chunk* c : chunks) {
            if (c) Mix_FreeChunk(c);
        }
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
};

SdlAudioDevice::SdlAudioDevice(std::unique_ptr<Impl> impl) : m_Impl(std::move(impl)) {}
SdlAudioDevice::~SdlAudioDevice() = default;

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(std::string folder) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::Log::Warning(std::string("audio: no sound output (") + SDL_GetError() + "); the game plays silently");
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        engine::Log::Warning(std::string("audio: no sound output (") + Mix_GetError() + "); the game plays silently");
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->folder = std::move(folder);
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    impl->bytesPerSecond = frequency * channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
    impl->channels = Mix_AllocateChannels(16);
    engine::Log::Info(std::string("audio: ") + SDL_GetCurrentAudioDriver() + " output at " + std::to_string(frequency) +
                      " Hz");
    return std::unique_ptr<SdlAudioDevice>(new SdlAudioDevice(std::move(impl)));
}

bool SdlAudioDevice::Load(const std::string& name, int id, float& length, std::string& error) {
    const std::string path = m_Impl->folder + "/" + name + ".ogg";
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        error = path + ": no such file";
        return false;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        error = path + ": " + Mix_GetError();
        return false;
    }
    if (id < 0) {
        Mix_FreeChunk(chunk);
        error = "bad clip index";
        return false;
    }
    auto& chunks = m_Impl->chunks;
    if (static_cast<int>(chunks.size()) <= id) chunks.resize(static_cast<size_t>(id) + 1, nullptr);
    if (chunks[static_cast<size_t>(id)]) Mix_FreeChunk(chunks[static_cast<size_t>(id)]);
    chunks[static_cast<size_t>(id)] = chunk;
    length = m_Impl->bytesPerSecond > 0 ? static_cast<float>(chunk->alen) / static_cast<float>(m_Impl->bytesPerSecond)
                                        : 0.0f;
    return true;
}

void SdlAudioDevice::Play(int voice, int clip, float volume) {
    if (clip < 0 || clip >= static_cast<int>(m_Impl->chunks.size()) || !m_Impl->chunks[static_cast<size_t>(clip)]) return;
    if (!m_Impl->Voice(voice)) return;
    Mix_Volume(voice, MixVolume(volume));
    Mix_PlayChannel(voice, m_Impl->chunks[static_cast<size_t>(clip)], 0);
}

void SdlAudioDevice::SetVolume(int voice, float volume) {
    if (m_Impl->Voice(voice)) Mix_Volume(voice, MixVolume(volume));
}
void SdlAudioDevice::Pause(int voice) {
    if (m_Impl->Voice(voice)) Mix_Pause(voice);
}
void SdlAudioDevice::Resume(int voice) {
    if (m_Impl->Voice(voice)) Mix_Resume(voice);
}
void SdlAudioDevice::Stop(int voice) {
    if (m_Impl->Voice(voice)) Mix_HaltChannel(voice);
}
void SdlAudioDevice::SetMuted(bool muted) { Mix_MasterVolume(muted ? 0 : MIX_MAX_VOLUME); }

std::string AudioFolder() {
    std::error_code ec;
    // The source tree's assets/audio holds only the recipes; an installed one holds the sounds.
    const std::string installed = platform::AssetDir() + "/audio";
    if (std::filesystem::exists(installed + "/music_0.ogg", ec)) return installed;
    return SAWDUST_AUDIO_DIR;
}

} // namespace sawdust
