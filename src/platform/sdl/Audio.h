#pragma once
#include <memory>
#include <string>

#include "engine/audio/Audio.h"

namespace sawdust {

// The sound card through SDL2_mixer: one mixer channel per voice, the clips read from Ogg Vorbis
// files in a folder. SDL2_mixer serves the browser build the same way, which is why it mixes
// rather than a mixer of our own.
//
// Short clips (the effects) are decoded whole into memory. Long ones (the music) are streamed
// from their file through SDL2_mixer's one music stream, so a few minutes of music cost a small
// buffer instead of megabytes of samples. There is one stream at a time, which is all the game
// uses: a long clip started on a voice takes the stream from whichever voice held it before,
// and that voice goes quiet.
class SdlAudioDevice : public engine::IAudioDevice {
public:
    ~SdlAudioDevice() override;
    // Null, with one line logged, when there is no sound output; the game then plays silently.
    static std::unique_ptr<SdlAudioDevice> Open(std::string folder);

    bool Load(const std::string& name, int id, float& length, std::string& error) override;
    void Play(int voice, int clip, float volume) override;
    void SetVolume(int voice, float volume) override;
    void Pause(int voice) override;
    void Resume(int voice) override;
    void Stop(int voice) override;
    void SetMuted(bool muted) override;

private:
    struct Impl;
    explicit SdlAudioDevice(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_Impl;
};

// Where the rendered sounds are: beside the installed assets, else the build's own folder.
std::string AudioFolder();

} // namespace sawdust
