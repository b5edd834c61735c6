// The CPU cost of mixing the game's sound: SDL_mixer's own mixing, opened by the game's audio
// device (same rate, format and buffer), with every pool source and the music playing (streamed
// from its file, as the device plays it, the effects from memory). SDL's
// disk driver writes the mix to /dev/null with no delay between buffers, so its audio thread
// mixes as fast as it can; the thread's own CPU time per second of audio mixed is the figure,
// and the share of one core it needs in real time follows from it.
#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/Audio.h"
#include "services/SoundManager.h"

namespace {

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Filled in on the audio thread after each buffer is mixed.
struct Meter {
    std::atomic<long long> frames{0};
    std::atomic<double> cpuAtStart{-1.0};
    std::atomic<double> cpuNow{0.0};
    std::atomic<long long> startFrames{0};
    std::atomic<bool> measuring{false};
};
Meter g_Meter;

void AfterMix(void*, Uint8*, int bytes) {
    const double cpu = ThreadCpuSeconds();
    const long long frames = g_Meter.frames.fetch_add(bytes / 4) + bytes / 4; // 16-bit stereo
    if (g_Meter.measuring && g_Meter.cpuAtStart < 0.0) {
        g_Meter.cpuAtStart = cpu;
        g_Meter.startFrames = frames;
    }
    g_Meter.cpuNow = cpu;
}

struct Figure {
    double cpuPerAudioSecond = 0.0;
    double audioSeconds = 0.0;
};

// Plays the clips on their own channels and the music on the stream, looped so that all of
// them sound all the time, and measures `seconds` of audio after a short warm-up.
Figure Measure(const std::vector<Mix_Chunk*>& clips, const std::vector<float>& volumes, Mix_Music* music,
               float musicVolume, double seconds) {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    Mix_AllocateChannels(static_cast<int>(clips.size()));
    for (size_t i = 0; i < clips.size(); ++i) {
        Mix_Volume(static_cast<int>(i), static_cast<int>(volumes[i] * MIX_MAX_VOLUME + 0.5f));
        Mix_PlayChannel(static_cast<int>(i), clips[i], -1);
    }
    if (music) {
        Mix_VolumeMusic(static_cast<int>(musicVolume * MIX_MAX_VOLUME + 0.5f));
        Mix_PlayMusic(music, -1);
    }
    const long long warm = g_Meter.frames + 44100;
    while (g_Meter.frames < warm) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    g_Meter.cpuAtStart = -1.0;
    g_Meter.measuring = true;
    while (g_Meter.cpuAtStart < 0.0 || g_Meter.frames - g_Meter.startFrames < static_cast<long long>(seconds * 44100)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    g_Meter.measuring = false;
    Mix_HaltMusic();
    Figure f;
    f.audioSeconds = static_cast<double>(g_Meter.frames - g_Meter.startFrames) / 44100.0;
    f.cpuPerAudioSecond = (g_Meter.cpuNow - g_Meter.cpuAtStart) / f.audioSeconds;
    Mix_HaltChannel(-1);
    return f;
}

} // namespace

int main() {
    // The bench's own output, whatever the environment says.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    const std::string folder = sawdust::AudioFolder();
    std::unique_ptr<sawdust::SdlAudioDevice> device = sawdust::SdlAudioDevice::Open(folder);
    if (!device) {
        std::fprintf(stderr, "bench_mix: no audio output through SDL's disk driver\n");
        return 1;
    }
    auto load = [&](const std::string& name) {
        Mix_Chunk* chunk = Mix_LoadWAV((folder + "/" + name + ".ogg").c_str());
        if (!chunk) {
            std::fprintf(stderr, "bench_mix: %s/%s.ogg: %s (build the sawdust_audio target)\n", folder.c_str(), name.c_str(),
                         Mix_GetError());
            std::exit(1);
        }
        return chunk;
    };
    // The pool's sources play the effects at the default effect volume, the music source its
    // track at the default music volume (the player's data defaults).
    const char* effects[] = {SoundFile::eating[0], SoundFile::eating[1], SoundFile::eating[2], SoundFile::eating[3],
                             "woodClosing", "winning"};
    static_assert(sizeof effects / sizeof effects[0] == SoundManager::kPoolSize, "one effect per pool source");
    std::vector<Mix_Chunk*> pool, overlays;
    for (const char* e : effects) pool.push_back(load(e));
    for (const char* e : {"button", "papering", "glossing", "yes", "button", "papering"}) overlays.push_back(load(e));
    const std::string musicPath = folder + "/" + SoundFile::music[0] + ".ogg";
    Mix_Music* music = Mix_LoadMUS(musicPath.c_str());
    if (!music) {
        std::fprintf(stderr, "bench_mix: %s: %s (build the sawdust_audio target)\n", musicPath.c_str(), Mix_GetError());
        return 1;
    }
    Mix_SetPostMix(AfterMix, nullptr);

    struct Case {
        const char* name;
        std::vector<Mix_Chunk*> clips;
        std::vector<float> volumes;
    };
    std::vector<Case> cases;
    cases.push_back({"music alone", {}, {}});
    Case all{"6 pool sources + music", pool, std::vector<float>(pool.size(), 0.5f)};
    cases.push_back(all);
    Case every = all;
    every.name = "6 pool sources, their 6 overlays + music";
    every.clips.insert(every.clips.end(), overlays.begin(), overlays.end());
    every.volumes.insert(every.volumes.end(), overlays.size(), 0.5f);
    cases.push_back(every);

    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    std::printf("mixing: SDL_mixer %d.%d.%d at %d Hz, %d channels, %d-bit, through SDL's disk driver (no delay, into "
                "/dev/null); CPU of the audio thread per second of audio\n",
                SDL_MIXER_MAJOR_VERSION, SDL_MIXER_MINOR_VERSION, SDL_MIXER_PATCHLEVEL, frequency, channels,
                static_cast<int>(SDL_AUDIO_BITSIZE(format)));
    for (const Case& c : cases) {
        const Figure f = Measure(c.clips, c.volumes, music, 0.3f, 120.0);
        const size_t voices = c.clips.size() + 1;
        std::printf("  %-42s %2zu voices: %7.1f us per second of audio (%.3f%% of a core), over %.0f s of audio\n", c.name,
                    voices, f.cpuPerAudioSecond * 1e6, f.cpuPerAudioSecond * 100.0, f.audioSeconds);
        std::printf("{\"bench\":\"mix\",\"case\":\"%s\",\"voices\":%zu,\"cpu_us_per_audio_second\":%.1f}\n", c.name,
                    voices, f.cpuPerAudioSecond * 1e6);
    }
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (Mix_Chunk* c : pool) Mix_FreeChunk(c);
    for (Mix_Chunk* c : overlays) Mix_FreeChunk(c);
    Mix_FreeMusic(music);
    return 0;
}
