#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A sound the game can play: its name (the file's stem) and its length. The samples belong to
// the device; the game only needs to know how long a clip lasts to know when it has ended.
struct AudioClip {
    std::string name;
    float length = 0.0f; // seconds
    int id = -1;         // the device's index of the clip
    bool loaded = false; // false: missing or unreadable, plays nothing
};

// What mixes and plays the sound. Voices are numbered from 0; each plays one clip at a time.
// Every call is fire and forget: a device that cannot do something logs and carries on.
class IAudioDevice {
public:
    virtual ~IAudioDevice() = default;
    // Reads the clip; on success gives its length in seconds. On failure `error` says why.
    virtual bool Load(const std::string& name, int id, float& length, std::string& error) = 0;
    virtual void Play(int voice, int clip, float volume) = 0;
    virtual void SetVolume(int voice, float volume) = 0;
    virtual void Pause(int voice) = 0;
    virtual void Resume(int voice) = 0;
    virtual void Stop(int voice) = 0;
    // Silences (or brings back) everything at once, without losing anyone's volume.
    virtual void SetMuted(bool muted) = 0;
};

class AudioSystem;

// A player of one clip at a time (and of overlays, see PlayOneShot). Its clock runs on real
// time, whatever the world's time scale, and a clip plays once: when it ends the source stops.
class AudioSource {
public:
    const AudioClip* clip = nullptr;

    float Volume() const { return m_Volume; }
    void SetVolume(float volume);
    // Starts `clip` from its beginning (cutting off what was playing). No clip, or one that
    // could not be read: nothing plays.
    void Play();
    // Keeps the position; IsPlaying() is false until UnPause.
    void Pause();
    void UnPause();
    void Stop();
    // Plays `overlay` once beside the source's own clip at Volume() x volumeScale.
    void PlayOneShot(const AudioClip* overlay, float volumeScale);

    // True while the clip (or an overlay) sounds; false while paused.
    bool IsPlaying() const { return (m_Playing && !m_Paused) || m_OverlayLeft > 0.0; }
    bool IsPaused() const { return m_Playing && m_Paused; }
    // Seconds into the clip.
    double Time() const { return m_Time; }
    int Index() const { return m_Index; }

private:
    friend class AudioSystem;
    AudioSource(AudioSystem& system, int index) : m_System(&system), m_Index(index) {}
    void Advance(double dt);
    int MainVoice() const { return m_Index * 2; }
    int OverlayVoice() const { return m_Index * 2 + 1; }

    AudioSystem* m_System;
    int m_Index;
    float m_Volume = 1.0f;
    float m_OverlayScale = 1.0f;
    bool m_Playing = false;
    bool m_Paused = false;
    double m_Time = 0.0;
    double m_OverlayLeft = 0.0;
};

// The world's sound: the clips by name, the sources and the device they play on. Without a
// device every clip reads as silent and of no length, so a world without sound runs the same.
class AudioSystem {
public:
    AudioSystem();
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // Not owned; set it before the first clip is asked for.
    void SetDevice(IAudioDevice* device) { m_Device = device; }
    IAudioDevice* Device() const { return m_Device; }

    // The clip of that name, read once on first request. A clip that cannot be read logs one
    // line and comes back not loaded (it plays nothing); the game goes on.
    const AudioClip* Clip(const std::string& name);
    // A new source; it lives as long as the system.
    AudioSource* CreateSource();
    int SourceCount() const { return static_cast<int>(m_Sources.size()); }

    // Advances every source by dt real seconds; the world calls it once a frame.
    void Advance(double dt);
    void SetMuted(bool muted);
    bool Muted() const { return m_Muted; }

private:
    friend class AudioSource;
    std::vector<std::unique_ptr<AudioClip>> m_Clips;
    std::vector<std::unique_ptr<AudioSource>> m_Sources;
    IAudioDevice* m_Device = nullptr;
    bool m_Muted = false;
};

// A device that plays nothing and keeps what it was asked, when and at what volume: for tests.
class RecordingAudioDevice : public IAudioDevice {
public:
    enum class Kind : uint8_t { Play, Volume, Pause, Resume, Stop, Mute, Unmute };
    struct Event {
        double time = 0.0;
        Kind kind = Kind::Play;
        int voice = -1;
        std::string clip; // the clip's name, for Play
        float volume = 0.0f;
    };

    // `clock` gives the time each event is stamped with (e.g. the world's real time).
    explicit RecordingAudioDevice(std::function<double()> clock = {}) : m_Clock(std::move(clock)) {}

    // Lengths the clips will load with; unnamed ones get the default. A missing clip fails to load.
    void SetLength(const std::string& name, float seconds) { m_Lengths.push_back({name, seconds}); }
    void SetDefaultLength(float seconds) { m_DefaultLength = seconds; }
    void SetMissing(const std::string& name) { m_Missing.push_back(name); }

    bool Load(const std::string& name, int id, float& length, std::string& error) override;
    void Play(int voice, int clip, float volume) override;
    void SetVolume(int voice, float volume) override { Note(Kind::Volume, voice, {}, volume); }
    void Pause(int voice) override { Note(Kind::Pause, voice, {}, 0.0f); }
    void Resume(int voice) override { Note(Kind::Resume, voice, {}, 0.0f); }
    void Stop(int voice) override { Note(Kind::Stop, voice, {}, 0.0f); }
    void SetMuted(bool muted) override { Note(muted ? Kind::Mute : Kind::Unmute, -1, {}, 0.0f); }

    const std::vector<Event>& Events() const { return m_Events; }
    // Only the plays, oldest first.
    std::vector<Event> Plays() const;
    // The volume last sent to the voice (by a play or a change), or -1 if never.
    float LastVolume(int voice) const;
    void Clear() { m_Events.clear(); }

private:
    void Note(Kind kind, int voice, std::string clip, float volume);

    std::function<double()> m_Clock;
    std::vector<std::pair<std::string, float>> m_Lengths;
    std::vector<std::string> m_Missing;
    std::vector<std::string> m_Names; // by clip id
    float m_DefaultLength = 1.0f;
    std::vector<Event> m_Events;
};

} // namespace engine
