/*
 * Plays clips through SDL_mixer channels: the voice number is also the channel number, and the
 * clip id is the index of a loaded chunk. Mixer functions are called through a table of pointers
 * filled at first use, and Open makes no device unless that table filled without error. Open
 * starts SDL audio, then the mixer, then the output; Impl's destructor takes them down in reverse.
 * Load fills the clip slot that Play reads later, and Play ignores a clip whose slot is empty.
 */
#include "platform/sdl/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <algorithm>
#include <filesystem>
#include <vector>

#include "engine/Log.h"
#include "platform/store/AssetDir.h"

namespace sawdust {

namespace {

// SDL_mixer and its decoders are some forty shared libraries; the sound opens after the first
// frame, so on the desktop they are opened then rather than mapped before the window shows.
#define SAWDUST_MIX_FUNCTIONS(X)                                                                                       \
    X(Mix_Init) X(Mix_Quit) X(Mix_OpenAudio) X(Mix_CloseAudio) X(Mix_QuerySpec) X(Mix_AllocateChannels)               \
    X(Mix_LoadWAV) X(Mix_FreeChunk) X(Mix_PlayChannel) X(Mix_HaltChannel) X(Mix_Volume) X(Mix_Pause) X(Mix_Resume)    \
    X(Mix_MasterVolume)

// Holds one pointer per listed function under the library's own name, with its type taken from
// SDL_mixer's header by decltype, so another function only needs adding to the list.
struct Mixer {
#define SAWDUST_MIX_POINTER(name) decltype(&::name) name = nullptr;
    SAWDUST_MIX_FUNCTIONS(SAWDUST_MIX_POINTER)
#undef SAWDUST_MIX_POINTER
    std::string error; // why the library cannot be used; empty when it can

    // The first call opens the library and later calls reuse the result, a failure included, so a
    // failed open is not tried again.
    static const Mixer& Get() {
        static const Mixer loaded = Open();
        return loaded;
    }

private:
    static Mixer Open() {
        Mixer m;
#ifdef __EMSCRIPTEN__
#define SAWDUST_MIX_BIND(name) m.name = &::name;
        SAWDUST_MIX_FUNCTIONS(SAWDUST_MIX_BIND)
#undef SAWDUST_MIX_BIND
#else
        // Kept open for the life of the process: its decoders may hold threads of SDL's.
        void* lib = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* why = dlerror();
            m.error = std::string("cannot open SDL_mixer: ") + (why ? why : "unknown error");
            return m;
        }
        // One missing function rules out the whole table, because Open checks the error text once
        // and the calls after it do not test their pointers.
        bool all = true;
#define SAWDUST_MIX_FIND(name)                                                                                         \
    m.name = reinterpret_cast<decltype(m.name)>(dlsym(lib, #name));                                                   \
    all = all && m.name != nullptr;
        SAWDUST_MIX_FUNCTIONS(SAWDUST_MIX_FIND)
#undef SAWDUST_MIX_FIND
        if (!all) m.error = "SDL_mixer lacks a function the game needs";
#endif
        return m;
    }
};

const Mixer& Mix() { return Mixer::Get(); }

// Clamps to 0..1 and rounds to the nearest of SDL_mixer's 0..128 steps: 0.7 gives 89.6 + 0.5, cut
// to 90.
int MixVolume(float volume) { return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }
} // namespace

struct SdlAudioDevice::Impl {
    std::string folder;
    std::vector<Mix_Chunk*> chunks; // by clip id
    int channels = 0;
    int bytesPerSecond = 0;

    // Gives the voice a channel, growing the count when needed: with 16 channels, voice 16 asks
    // for 17. Negative voices are refused because SDL_mixer reads channel -1 as every channel, or
    // as the first free one when playing.
    bool Voice(int voice) {
        if (voice < 0) return false;
        if (voice >= channels) {
            channels = Mix().Mix_AllocateChannels(voice + 1);
        }
        return voice < channels;
    }
    ~Impl() {
        // Everything stops before a chunk is freed under a playing channel.
        Mix().Mix_HaltChannel(-1);
        for (Mix_Chunk* c : chunks) {
            if (c) Mix().Mix_FreeChunk(c);
        }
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
    if (!Mix().error.empty()) {
        engine::Log::Warning("audio: no sound output (" + Mix().error + "); the game plays silently");
        // Each failure path undoes only what has started so far; the mixer itself is not
        // initialized yet.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix().Mix_Init(MIX_INIT_OGG);
    if (Mix().Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        engine::Log::Warning(std::string("audio: no sound output (") + Mix_GetError() + "); the game plays silently");
        Mix().Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->folder = std::move(folder);
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    // The output may differ from what was asked for, so the byte rate comes from the opened one:
    // 44100 Hz, 2 channels and 16 bits give 176400 bytes per second.
    Mix().Mix_QuerySpec(&frequency, &format, &channels);
    impl->bytesPerSecond = frequency * channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
    impl->channels = Mix().Mix_AllocateChannels(16);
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
    Mix_Chunk* chunk = Mix().Mix_LoadWAV(path.c_str());
    if (!chunk) {
        error = path + ": " + Mix_GetError();
        return false;
    }
    if (id < 0) {
        // No slot owns the chunk yet, so it has to be freed here.
        Mix().Mix_FreeChunk(chunk);
        error = "bad clip index";
        return false;
    }
    auto& chunks = m_Impl->chunks;
    // Ids may come in any order: id 5 on an empty list makes six slots, the rest null until
    // loaded. Loading an id again frees its old chunk.
    if (static_cast<int>(chunks.size()) <= id) chunks.resize(static_cast<size_t>(id) + 1, nullptr);
    if (chunks[static_cast<size_t>(id)]) Mix().Mix_FreeChunk(chunks[static_cast<size_t>(id)]);
    chunks[static_cast<size_t>(id)] = chunk;
    // SDL_mixer converts a clip to the output format as it loads, so bytes over byte rate are
    // seconds: 352800 / 176400 = 2.
    length = m_Impl->bytesPerSecond > 0 ? static_cast<float>(chunk->alen) / static_cast<float>(m_Impl->bytesPerSecond)
                                        : 0.0f;
    return true;
}

void SdlAudioDevice::Play(int voice, int clip, float volume) {
    if (clip < 0 || clip >= static_cast<int>(m_Impl->chunks.size()) || !m_Impl->chunks[static_cast<size_t>(clip)]) return;
    if (!m_Impl->Voice(voice)) return;
    // Set before the start, so the clip does not begin at the level the channel's last sound left
    // behind.
    Mix().Mix_Volume(voice, MixVolume(volume));
    Mix().Mix_PlayChannel(voice, m_Impl->chunks[static_cast<size_t>(clip)], 0);
}

void SdlAudioDevice::SetVolume(int voice, float volume) {
    if (m_Impl->Voice(voice)) Mix().Mix_Volume(voice, MixVolume(volume));
}
void SdlAudioDevice::Pause(int voice) {
    if (m_Impl->Voice(voice)) Mix().Mix_Pause(voice);
}
void SdlAudioDevice::Resume(int voice) {
    if (m_Impl->Voice(voice)) Mix().Mix_Resume(voice);
}
void SdlAudioDevice::Stop(int voice) {
    if (m_Impl->Voice(voice)) Mix().Mix_HaltChannel(voice);
}
// The master volume is separate from the channel volumes, so unmuting brings each voice back at
// its own level, including one set while muted.
void SdlAudioDevice::SetMuted(bool muted) { Mix().Mix_MasterVolume(muted ? 0 : MIX_MAX_VOLUME); }

std::string AudioFolder() {
    std::error_code ec;
    // The source tree's assets/audio holds only the recipes; an installed one holds the sounds.
    const std::string installed = platform::AssetDir() + "/audio";
    // One known file stands for the whole set of sounds.
    if (std::filesystem::exists(installed + "/music_0.ogg", ec)) return installed;
    return SAWDUST_AUDIO_DIR;
}

} // namespace sawdust
