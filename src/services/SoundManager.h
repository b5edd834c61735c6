#pragma once
#include <string>
#include <vector>

#include "engine/Random.h"
#include "engine/Timeline.h"
#include "engine/audio/Audio.h"
#include "infra/MonoSingleton.h"
#include "services/ISound.h"

class PlayerData;

// The names of the game's clips as the device finds them (the rendered files' stems).
namespace SoundFile {
inline constexpr const char* eating[] = {"eating_0", "eating_1", "eating_2", "eating_3"};
inline constexpr const char* music[] = {"music_0", "music_1"};
} // namespace SoundFile

// The one owner of all audio: a playlist on its own source, looked at as each track ends so the
// next one starts, and a small pool of sources shared by every sound effect.
class SoundManager : public MonoSingleton<SoundManager>, public ISound {
public:
    // Stacking the same clip on itself plays the newer one this much quieter.
    static constexpr float kStackFactor = 0.4f;
    static constexpr float kFadeTime = 3.0f;
    // While nothing plays that could (after StopSound, or a track that would not start), the
    // playlist is looked at this often; never while nothing can play at all (no sound device).
    static constexpr float kWatchInterval = 1.0f;
    // A track's end is looked at this long after it should have come.
    static constexpr float kWatchMargin = 0.05f;
    static constexpr int kPoolSize = 6;

    // Makes the manager on its own node with the game's clips, a pool of kPoolSize sources and
    // the music source, reading the volumes from `settings` (not owned).
    static SoundManager* Create(engine::World& world, PlayerData* settings);

    // Scene references.
    PlayerData* settings = nullptr;
    engine::AudioSource* backgroundMusicSource = nullptr;
    std::vector<engine::AudioSource*> audioSources;
    std::vector<const engine::AudioClip*> musics;
    std::vector<const engine::AudioClip*> eating;
    const engine::AudioClip* woodClosing = nullptr;
    const engine::AudioClip* button = nullptr;
    const engine::AudioClip* winning = nullptr;
    const engine::AudioClip* papering = nullptr;
    const engine::AudioClip* glossing = nullptr;
    const engine::AudioClip* yes = nullptr;

    engine::TweenHandle fading;
    engine::TweenHandle watching; // the next look at the playlist
    int musicNumber = 0;
    bool isMusicPaused = false;
    int currentSource = 0;

    void PlaySound(const engine::AudioClip* clip, float volume);
    void PlayOneShotSound(const engine::AudioClip* clip, float volume);
    void PlayMusic(const engine::AudioClip* clip = nullptr);
    void PauseMusic();
    void ResumeMusic();
    void StopSound();
    // Starts the playlist again from its first track, fading in; a paused playlist stays paused.
    void RestartPlaylist();

    // ISound: effects by their game name (SoundClip::...).
    void PlaySound(std::string_view clip, float volumeFactor) override;
    void PlayEatSound() override;
    void UpdateVolume() override;

    // The window lost or regained focus: the music pauses and everything is muted, then it
    // comes back with the fade-in.
    void OnApplicationFocus(bool focused);

    // The clip the game knows by that name, or null.
    const engine::AudioClip* ClipNamed(std::string_view name) const;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // Starts the next track if the music has ended, then sets the next look.
    void WatchMusic();
    void ArmWatch();
    bool AnyMusicPlayable() const;
    float SfxVolume() const;
    float MusicVolume() const;
    void FadeIn();
    bool m_PausedForFocus = false;
    // Its own, so the choice of bite leaves the world's random sequence alone.
    engine::Random m_Random{0xB17E};
};
