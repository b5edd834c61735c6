#include "platform/sdl/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/Log.h"
#include "platform/sdl/PinLibraries.h"
#include "platform/files/RegularFile.h"
#include "platform/store/AssetDir.h"

namespace sawdust {

namespace {

// The functions of SDL_mixer the game uses, linked in: built with only its Ogg and WAVE decoders.
#define SAWDUST_MIX_FUNCTIONS(X)                                                                                       \
    X(Mix_Init) X(Mix_Quit) X(Mix_OpenAudio) X(Mix_CloseAudio) X(Mix_QuerySpec) X(Mix_AllocateChannels)               \
    X(Mix_LoadWAV) X(Mix_FreeChunk) X(Mix_PlayChannel) X(Mix_HaltChannel) X(Mix_Volume) X(Mix_Pause) X(Mix_Resume)    \
    X(Mix_MasterVolume) X(Mix_LoadMUS) X(Mix_FreeMusic) X(Mix_MusicDuration) X(Mix_PlayMusic) X(Mix_HaltMusic)      \
    X(Mix_VolumeMusic) X(Mix_PauseMusic) X(Mix_ResumeMusic)

struct Mixer {
#define SAWDUST_MIX_POINTER(name) decltype(&::name) name = nullptr;
    SAWDUST_MIX_FUNCTIONS(SAWDUST_MIX_POINTER)
#undef SAWDUST_MIX_POINTER

    static const Mixer& Get() {
        static const Mixer loaded = Open();
        return loaded;
    }

private:
    static Mixer Open() {
        Mixer m;
#define SAWDUST_MIX_BIND(name) m.name = &::name;
        SAWDUST_MIX_FUNCTIONS(SAWDUST_MIX_BIND)
#undef SAWDUST_MIX_BIND
        return m;
    }
};

const Mixer& Mix() { return Mixer::Get(); }

int MixVolume(float volume) { return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

// Past this size a clip is streamed rather than decoded whole. The effects are a few KiB of Ogg;
// a music track is hundreds of KiB, some 10 MB once decoded to 44.1 kHz stereo samples.
constexpr std::uintmax_t kStreamFromBytes = 128 * 1024;
} // namespace

struct SdlAudioDevice::Impl {
    // A clip is one or the other: decoded samples, or a track streamed from its file.
    struct Clip {
        Mix_Chunk* chunk = nullptr;
        Mix_Music* music = nullptr;
    };
    std::string folder;
    std::vector<Clip> clips; // by clip id
    int channels = 0;
    int bytesPerSecond = 0;
    // The voice that holds the music stream (-1: none) and the volume it was given, which
    // SDL_mixer's master volume does not reach, so muting sets the stream's own.
    int streamVoice = -1;
    Mix_Music* streaming = nullptr; // the track last started on the stream
    float streamVolume = 1.0f;
    bool muted = false;

    bool Voice(int voice) {
        if (voice < 0) return false;
        if (voice >= channels) {
            channels = Mix().Mix_AllocateChannels(voice + 1);
        }
        return voice < channels;
    }
    void ApplyStreamVolume() const { Mix().Mix_VolumeMusic(muted ? 0 : MixVolume(streamVolume)); }
    // The stream stops and belongs to no voice.
    void HaltStream() {
        Mix().Mix_HaltMusic();
        streamVoice = -1;
        streaming = nullptr;
    }
    void Free(Clip& clip) {
        if (clip.music) {
            // A track is never freed under the stream that reads it.
            if (clip.music == streaming) HaltStream();
            Mix().Mix_FreeMusic(clip.music);
        }
        if (clip.chunk) Mix().Mix_FreeChunk(clip.chunk);
        clip = Clip{};
    }
    ~Impl() {
        // Everything stops before a clip is freed under a playing channel or the stream.
        Mix().Mix_HaltChannel(-1);
        HaltStream();
        for (Clip& c : clips) Free(c);
        Mix().Mix_CloseAudio();
        Mix().Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
};

SdlAudioDevice::SdlAudioDevice(std::unique_ptr<Impl> impl) : m_Impl(std::move(impl)) {}
// Defined here, where Impl is complete, since unique_ptr needs the full type to delete it.
SdlAudioDevice::~SdlAudioDevice() = default;

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(std::string folder) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::Log::Warning(std::string("audio: no sound output (") + SDL_GetError() + "); the game plays silently");
        return nullptr;
    }
    Mix().Mix_Init(MIX_INIT_OGG);
    const int opened = Mix().Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024);
    // SDL opened the sound back end's library just now, and unloads it when sound stops.
    PinLoadedLibraries();
    if (opened != 0) {
        engine::Log::Warning(std::string("audio: no sound output (") + Mix_GetError() + "); the game plays silently");
        Mix().Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->folder = std::move(folder);
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix().Mix_QuerySpec(&frequency, &format, &channels);
    impl->bytesPerSecond = frequency * channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
    impl->channels = Mix().Mix_AllocateChannels(16);
    engine::Log::Info(std::string("audio: ") + SDL_GetCurrentAudioDriver() + " output at " + std::to_string(frequency) +
                      " Hz");
    return std::unique_ptr<SdlAudioDevice>(new SdlAudioDevice(std::move(impl)));
}

bool SdlAudioDevice::Load(const std::string& name, int id, float& length, std::string& error) {
    const std::string path = m_Impl->folder + "/" + name + ".ogg";
    // SDL_mixer opens the file itself, blocking: a FIFO there would hold the game for good.
    std::string why;
    bool missing = false;
    if (!platform::CheckRegularFile(path, why, &missing)) {
        error = path + ": " + (missing ? "no such file" : why);
        return false;
    }
    std::error_code ec;
    if (id < 0) {
        error = "bad clip index";
        return false;
    }
    Impl::Clip clip;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec && size > kStreamFromBytes) {
        clip.music = Mix().Mix_LoadMUS(path.c_str());
        if (!clip.music) {
            error = path + ": " + Mix_GetError();
            return false;
        }
        const double seconds = Mix().Mix_MusicDuration(clip.music);
        if (seconds > 0.0) {
            length = static_cast<float>(seconds);
        } else {
            // The engine needs the length to know when the track has ended; a stream that
            // cannot say it is decoded whole after all.
            Mix().Mix_FreeMusic(clip.music);
            clip.music = nullptr;
        }
    }
    if (!clip.music) {
        clip.chunk = Mix().Mix_LoadWAV(path.c_str());
        if (!clip.chunk) {
            error = path + ": " + Mix_GetError();
            return false;
        }
        length = m_Impl->bytesPerSecond > 0
                     ? static_cast<float>(clip.chunk->alen) / static_cast<float>(m_Impl->bytesPerSecond)
                     : 0.0f;
    }
    auto& clips = m_Impl->clips;
    if (static_cast<int>(clips.size()) <= id) clips.resize(static_cast<size_t>(id) + 1);
    m_Impl->Free(clips[static_cast<size_t>(id)]);
    clips[static_cast<size_t>(id)] = clip;
    return true;
}

void SdlAudioDevice::Play(int voice, int clip, float volume) {
    if (clip < 0 || clip >= static_cast<int>(m_Impl->clips.size())) return;
    const Impl::Clip& c = m_Impl->clips[static_cast<size_t>(clip)];
    if (!c.chunk && !c.music) return;
    if (!m_Impl->Voice(voice)) return;
    // A voice plays one clip at a time, whichever way it is mixed.
    Mix().Mix_HaltChannel(voice);
    if (c.music) {
        m_Impl->streamVoice = voice;
        m_Impl->streaming = c.music;
        m_Impl->streamVolume = std::clamp(volume, 0.0f, 1.0f);
        m_Impl->ApplyStreamVolume();
        Mix().Mix_PlayMusic(c.music, 0);
        return;
    }
    if (voice == m_Impl->streamVoice) m_Impl->HaltStream();
    Mix().Mix_Volume(voice, MixVolume(volume));
    Mix().Mix_PlayChannel(voice, c.chunk, 0);
}

void SdlAudioDevice::SetVolume(int voice, float volume) {
    if (!m_Impl->Voice(voice)) return;
    if (voice == m_Impl->streamVoice) {
        m_Impl->streamVolume = std::clamp(volume, 0.0f, 1.0f);
        m_Impl->ApplyStreamVolume();
        return;
    }
    Mix().Mix_Volume(voice, MixVolume(volume));
}
void SdlAudioDevice::Pause(int voice) {
    if (!m_Impl->Voice(voice)) return;
    if (voice == m_Impl->streamVoice) {
        Mix().Mix_PauseMusic();
    } else {
        Mix().Mix_Pause(voice);
    }
}
void SdlAudioDevice::Resume(int voice) {
    if (!m_Impl->Voice(voice)) return;
    if (voice == m_Impl->streamVoice) {
        Mix().Mix_ResumeMusic();
    } else {
        Mix().Mix_Resume(voice);
    }
}
void SdlAudioDevice::Stop(int voice) {
    if (!m_Impl->Voice(voice)) return;
    if (voice == m_Impl->streamVoice) m_Impl->HaltStream();
    Mix().Mix_HaltChannel(voice);
}
void SdlAudioDevice::SetMuted(bool muted) {
    m_Impl->muted = muted;
    Mix().Mix_MasterVolume(muted ? 0 : MIX_MAX_VOLUME);
    m_Impl->ApplyStreamVolume();
}

std::string AudioFolder() {
    std::error_code ec;
    // The source tree's assets/audio holds only the recipes; an installed one holds the sounds.
    const std::string installed = platform::AssetDir() + "/audio";
    // One known file stands for the whole set of sounds.
    if (std::filesystem::exists(installed + "/music_0.ogg", ec)) return installed;
    return SAWDUST_AUDIO_DIR;
}

} // namespace sawdust
