/*
 * Plays effects through a shared pool of sources and keeps a playlist running on a separate one.
 * Named effects go through ClipNamed to the pool, where an idle source is preferred and a busy one
 * is taken over in turn. Music runs as a loop: PlayMusic starts a track, ArmWatch schedules a look
 * just after its end, and WatchMusic starts the next. isMusicPaused holds that loop still, and
 * ResumeMusic sets it going again. The fading and watching handles are killed before being
 * replaced, so at most one of each is pending.
 */
#include "services/SoundManager.h"

#include <algorithm>

#include "engine/World.h"
#include "progress/PlayerData.h"
#include "services/Services.h"

using namespace engine;

SoundManager* SoundManager::Create(World& world, PlayerData* settings) {
    Node* node = world.CreateNode("SoundManager");
    // The node stays inactive until the sources and clips are filled in, so the component does not
    // go live half built.
    node->SetActive(false);
    auto* sound = node->AddComponent<SoundManager>();
    sound->settings = settings;
    AudioSystem& audio = world.Audio();
    sound->backgroundMusicSource = audio.CreateSource();
    for (int i = 0; i < kPoolSize; ++i) sound->audioSources.push_back(audio.CreateSource());
    for (const char* name : SoundFile::music) sound->musics.push_back(audio.Clip(name));
    for (const char* name : SoundFile::eating) sound->eating.push_back(audio.Clip(name));
    sound->woodClosing = audio.Clip(SoundClip::woodClosing);
    sound->button = audio.Clip(SoundClip::button);
    sound->winning = audio.Clip(SoundClip::winning);
    sound->papering = audio.Clip(SoundClip::papering);
    sound->glossing = audio.Clip(SoundClip::glossing);
    sound->yes = audio.Clip(SoundClip::yes);
    node->SetActive(true);
    return sound;
}

void SoundManager::Awake() {
    MonoSingleton<SoundManager>::Awake();
    // A duplicate manager stops here and does not replace the installed sound service.
    if (Instance() != this) return;
    Services::Install(static_cast<ISound*>(this));
}

void SoundManager::Start() { WatchMusic(); }

void SoundManager::OnDestroy() {
    // Both callbacks go before the sources stop, so no later look can start the playlist again.
    fading.Kill();
    watching.Kill();
    // Closing mid-sound: nothing keeps playing for a manager that is gone.
    StopSound();
}

float SoundManager::SfxVolume() const { return settings ? settings->SFXVolume() : 1.0f; }
float SoundManager::MusicVolume() const { return settings ? settings->MusicVolume() : 1.0f; }

// Uses the first idle source. When all are busy, the one at currentSource is cut off and the index
// moves on, from 5 back to 0 in a pool of six.
void SoundManager::PlaySound(const AudioClip* clip, float volume) {
    if (audioSources.empty()) return;
    auto start = [&](AudioSource* source) {
        float v = SfxVolume() * volume;
        for (const AudioSource* other : audioSources) {
            // The reduction applies once, however many copies are playing: an effects volume of
            // 0.5 and a factor of 1 give 0.5 * 0.4 = 0.2. The source about to be restarted does
            // not count, as its old sound is cut.
            if (other != source && other->IsPlaying() && other->clip == clip) {
                v *= kStackFactor;
                break;
            }
        }
        source->clip = clip;
        source->SetVolume(v);
        source->Play();
    };
    for (AudioSource* source : audioSources) {
        if (!source->IsPlaying()) {
            start(source);
            return;
        }
    }
    if (currentSource < 0 || currentSource >= static_cast<int>(audioSources.size())) currentSource = 0;
    start(audioSources[static_cast<size_t>(currentSource)]);
    currentSource = (currentSource + 1) % static_cast<int>(audioSources.size());
}

// Unlike PlaySound, this takes no busy source over: with the whole pool playing, the sound is
// dropped.
void SoundManager::PlayOneShotSound(const AudioClip* clip, float volume) {
    for (AudioSource* source : audioSources) {
        if (!source->IsPlaying()) {
            // The overlay is heard at the source's volume times its own scale.
            source->SetVolume(1.0f);
            source->PlayOneShot(clip, SfxVolume() * volume);
            return;
        }
    }
}

// The clip argument is ignored; the playlist alone decides. The call does nothing while music
// plays, but on a paused playlist it starts the next track and lifts the pause.
void SoundManager::PlayMusic(const AudioClip*) {
    if (!backgroundMusicSource || backgroundMusicSource->IsPlaying()) return;
    if (musics.empty()) return;
    ++musicNumber;
    // Wraps past the end: with two tracks, 1 steps to 2 and becomes 0.
    if (musicNumber >= static_cast<int>(musics.size())) musicNumber = 0;
    backgroundMusicSource->clip = musics[static_cast<size_t>(musicNumber)];
    backgroundMusicSource->SetVolume(0.0f);
    backgroundMusicSource->Play();
    isMusicPaused = false;
    // A track that plays nothing (no sound device, a file that cannot be read) gets no fade:
    // a volume on a silent source is heard by no one and would only keep the window awake.
    if (backgroundMusicSource->IsPlaying()) FadeIn();
    ArmWatch();
}

void SoundManager::RestartPlaylist() {
    if (!backgroundMusicSource || isMusicPaused) return;
    backgroundMusicSource->Stop();
    musicNumber = 0;
    PlayMusic();
}

void SoundManager::FadeIn() {
    // An earlier fade still running would write to the same volume each frame and fight the new
    // one.
    fading.Kill();
    AudioSource* music = backgroundMusicSource;
    fading = GetWorld().GetTweens().Float([music] { return music->Volume(); }, [music](float v) { music->SetVolume(v); },
                                          MusicVolume(), kFadeTime, this, this)
                 .SetOffScreen(); // a volume: the window need not draw for it
}

// The pending look is left alone: when it fires, WatchMusic sees the pause and ArmWatch sets no
// further one.
void SoundManager::PauseMusic() {
    if (!backgroundMusicSource || !backgroundMusicSource->IsPlaying()) return;
    isMusicPaused = true;
    backgroundMusicSource->Pause();
}

void SoundManager::ResumeMusic() {
    if (!backgroundMusicSource || backgroundMusicSource->IsPlaying()) return;
    isMusicPaused = false;
    backgroundMusicSource->SetVolume(0.0f);
    backgroundMusicSource->UnPause();
    FadeIn();
    ArmWatch();
}

// Music stopped here while the manager lives is picked up by the next scheduled look; PauseMusic
// is the way to keep it quiet.
void SoundManager::StopSound() {
    for (AudioSource* source : audioSources) source->Stop();
    if (backgroundMusicSource) backgroundMusicSource->Stop();
}

void SoundManager::UpdateVolume() {
    for (AudioSource* source : audioSources) source->SetVolume(SfxVolume());
    // A fade aims at the volume read when it began, so left running it would overwrite the new
    // setting.
    fading.Kill();
    if (backgroundMusicSource) backgroundMusicSource->SetVolume(MusicVolume());
}

const AudioClip* SoundManager::ClipNamed(std::string_view name) const {
    if (name == SoundClip::glossing) return glossing;
    if (name == SoundClip::winning) return winning;
    if (name == SoundClip::yes) return yes;
    if (name == SoundClip::button) return button;
    if (name == SoundClip::papering) return papering;
    if (name == SoundClip::woodClosing) return woodClosing;
    return nullptr;
}

void SoundManager::PlaySound(std::string_view clip, float volumeFactor) {
    const AudioClip* c = ClipNamed(clip);
    if (!c) {
        Log::Warning("No sound is called " + Quoted(clip));
        return;
    }
    PlaySound(c, volumeFactor);
}

void SoundManager::PlayEatSound() {
    const int count = static_cast<int>(eating.size() < 4 ? eating.size() : 4);
    if (count == 0) return;
    PlaySound(eating[static_cast<size_t>(m_Random.Range(0, count))], 1.0f);
}

void SoundManager::OnApplicationFocus(bool focused) {
    if (!focused) {
        GetWorld().Audio().SetMuted(true);
        // Only music that was playing is marked, so a playlist paused earlier for another reason
        // stays paused when focus returns.
        if (backgroundMusicSource && backgroundMusicSource->IsPlaying()) {
            PauseMusic();
            m_PausedForFocus = true;
        }
        return;
    }
    GetWorld().Audio().SetMuted(false);
    if (m_PausedForFocus) {
        m_PausedForFocus = false;
        ResumeMusic();
    }
}

void SoundManager::WatchMusic() {
    if (backgroundMusicSource && !backgroundMusicSource->IsPlaying() && !isMusicPaused) PlayMusic();
    ArmWatch();
}

// Sets the single next look. A 60 s track at 20 s gives 60 - 20 + 0.05 = 40.05 s; a position past
// the end counts as 0 left. Silent but playable music is looked at after kWatchInterval.
void SoundManager::ArmWatch() {
    watching.Kill();
    const AudioSource* music = backgroundMusicSource;
    if (!music) return;
    double delay = kWatchInterval;
    if (music->IsPlaying() && music->clip) {
        delay = std::max(static_cast<double>(music->clip->length) - music->Time(), 0.0) + kWatchMargin;
    } else if (isMusicPaused || !AnyMusicPlayable()) {
        return; // ResumeMusic or PlayMusic sets the next look
    }
    // Unscaled time, because audio does not follow the game's time scale; a slowed game would
    // otherwise look too late and leave a gap between tracks.
    watching = GetWorld().DelayedCall(static_cast<float>(delay), [this] { WatchMusic(); }, TimeKind::Unscaled).SetLink(this);
}

// Without a loaded clip of some length, every look would fail to start music and schedule another,
// waking the window for nothing.
bool SoundManager::AnyMusicPlayable() const {
    for (const AudioClip* clip : musics) {
        if (clip && clip->loaded && clip->length > 0.0f) return true;
    }
    return false;
}
