/*
 * Keeps each source's play state on a clock of its own and sends matching commands to the device,
 * so a clip ends here by its loaded length, not by word from the device. AudioSystem::Clip loads a
 * clip on first request, and Play and PlayOneShot refuse one that did not load. Advance has to
 * keep running, or a source never reaches its end. The recording device logs the commands as
 * events instead of making sound.
 */
#include "engine/audio/Audio.h"

#include <algorithm>

#include "engine/Log.h"

namespace engine {

void AudioSource::SetVolume(float volume) {
    m_Volume = std::clamp(volume, 0.0f, 1.0f);
    // A paused voice is updated too, since m_Playing stays true through a pause. The overlay keeps
    // its own scale: volume 0.5 with scale 0.4 sends 0.2.
    if (IAudioDevice* d = m_System->Device()) {
        if (m_Playing) d->SetVolume(MainVoice(), m_Volume);
        if (m_OverlayLeft > 0.0) d->SetVolume(OverlayVoice(), m_Volume * m_OverlayScale);
    }
}

void AudioSource::Play() {
    IAudioDevice* d = m_System->Device();
    // Stopping comes before the clip check, so Play with no usable clip still silences the old
    // one. A running overlay is left alone.
    if (m_Playing && d) d->Stop(MainVoice());
    m_Playing = false;
    m_Paused = false;
    m_Time = 0.0;
    if (!clip || !clip->loaded || clip->length <= 0.0f) return;
    m_Playing = true;
    if (d) d->Play(MainVoice(), clip->id, m_Volume);
}

// Only the main voice pauses; an overlay sounds on and keeps IsPlaying true until it runs out.
void AudioSource::Pause() {
    if (!m_Playing || m_Paused) return;
    m_Paused = true;
    if (IAudioDevice* d = m_System->Device()) d->Pause(MainVoice());
}

void AudioSource::UnPause() {
    if (!m_Playing || !m_Paused) return;
    m_Paused = false;
    if (IAudioDevice* d = m_System->Device()) d->Resume(MainVoice());
}

void AudioSource::Stop() {
    IAudioDevice* d = m_System->Device();
    if (d && m_Playing) d->Stop(MainVoice());
    if (d && m_OverlayLeft > 0.0) d->Stop(OverlayVoice());
    m_Playing = false;
    m_Paused = false;
    m_Time = 0.0;
    m_OverlayLeft = 0.0;
}

void AudioSource::PlayOneShot(const AudioClip* overlay, float volumeScale) {
    if (!overlay || !overlay->loaded || overlay->length <= 0.0f) return;
    m_OverlayScale = std::clamp(volumeScale, 0.0f, 1.0f);
    m_OverlayLeft = overlay->length;
    if (IAudioDevice* d = m_System->Device()) d->Play(OverlayVoice(), overlay->id, m_Volume * m_OverlayScale);
}

void AudioSource::Advance(double dt) {
    if (m_OverlayLeft > 0.0) m_OverlayLeft = std::max(0.0, m_OverlayLeft - dt);
    if (!m_Playing || m_Paused) return;
    m_Time += dt;
    // The device stops its voice on its own at the end of the clip.
    if (clip && m_Time >= clip->length) {
        m_Playing = false;
        m_Time = 0.0;
    }
}

AudioSystem::AudioSystem() = default;
AudioSystem::~AudioSystem() = default;

const AudioClip* AudioSystem::Clip(const std::string& name) {
    for (const auto& c : m_Clips) {
        if (c->name == name) return c.get();
    }
    auto clip = std::make_unique<AudioClip>();
    clip->name = name;
    clip->id = static_cast<int>(m_Clips.size());
    if (m_Device) {
        std::string error;
        float length = 0.0f;
        if (m_Device->Load(name, clip->id, length, error)) {
            clip->loaded = true;
            clip->length = length;
        } else {
            Log::Warning("Sound " + Quoted(name) + " could not be read (" + error + "); it stays silent");
        }
    }
    // Failed clips are stored as well, so the warning appears once and the load is not tried
    // again. The unique_ptr keeps handed-out pointers valid as the vector grows.
    m_Clips.push_back(std::move(clip));
    return m_Clips.back().get();
}

AudioSource* AudioSystem::CreateSource() {
    // The index is the count before the push: the third source gets index 2 and voices 4 and 5.
    m_Sources.push_back(std::unique_ptr<AudioSource>(new AudioSource(*this, static_cast<int>(m_Sources.size()))));
    return m_Sources.back().get();
}

void AudioSystem::Advance(double dt) {
    if (dt <= 0.0) return;
    for (auto& s : m_Sources) s->Advance(dt);
}

void AudioSystem::SetMuted(bool muted) {
    if (m_Muted == muted) return;
    m_Muted = muted;
    if (m_Device) m_Device->SetMuted(muted);
}

bool RecordingAudioDevice::Load(const std::string& name, int id, float& length, std::string& error) {
    if (std::find(m_Missing.begin(), m_Missing.end(), name) != m_Missing.end()) {
        error = "no such file";
        return false;
    }
    length = m_DefaultLength;
    // No early exit, so the last length set for a name wins.
    for (const auto& [n, seconds] : m_Lengths) {
        if (n == name) length = seconds;
    }
    // Missing clips return above without a slot: if id 0 fails and id 1 loads, the list grows to 2
    // with an empty name at 0.
    if (static_cast<int>(m_Names.size()) <= id) m_Names.resize(static_cast<size_t>(id) + 1);
    m_Names[static_cast<size_t>(id)] = name;
    return true;
}

void RecordingAudioDevice::Play(int voice, int clip, float volume) {
    const bool known = clip >= 0 && clip < static_cast<int>(m_Names.size());
    Note(Kind::Play, voice, known ? m_Names[static_cast<size_t>(clip)] : std::string("?"), volume);
}

void RecordingAudioDevice::Note(Kind kind, int voice, std::string clip, float volume) {
    m_Events.push_back({m_Clock ? m_Clock() : 0.0, kind, voice, std::move(clip), volume});
}

std::vector<RecordingAudioDevice::Event> RecordingAudioDevice::Plays() const {
    std::vector<Event> out;
    for (const Event& e : m_Events) {
        if (e.kind == Kind::Play) out.push_back(e);
    }
    return out;
}

float RecordingAudioDevice::LastVolume(int voice) const {
    for (auto it = m_Events.rbegin(); it != m_Events.rend(); ++it) {
        // Pause and stop events carry volume 0, so the kind test keeps them from hiding the last
        // volume sent.
        if (it->voice == voice && (it->kind == Kind::Play || it->kind == Kind::Volume)) return it->volume;
    }
    return -1.0f;
}

} // namespace engine
