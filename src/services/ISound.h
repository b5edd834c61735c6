#pragma once
#include <string>
#include <string_view>

#include "services/CallLog.h"

// The game's sound effects, by the name the sound manager knows each clip under.
namespace SoundClip {
inline constexpr const char* glossing = "glossing";       // a level is won
inline constexpr const char* winning = "winning";         // the result screen opens
inline constexpr const char* yes = "yes";                 // a hint is used
inline constexpr const char* button = "button";           // a gameplay button is pressed
inline constexpr const char* papering = "papering";       // the tutorial turns a page
inline constexpr const char* woodClosing = "woodClosing"; // the loading planks close
} // namespace SoundClip

// The sound manager as the game calls it. Every call is fire and forget.
class ISound {
public:
    virtual ~ISound() = default;
    // A sound effect at the player's effect volume times volumeFactor.
    virtual void PlaySound(std::string_view clip, float volumeFactor) = 0;
    // One of the eating sounds, picked at random, at factor 1.
    virtual void PlayEatSound() = 0;
    // The stored volumes changed (settings): apply them now.
    virtual void UpdateVolume() = 0;
};

// Notes each request, e.g. "PlaySound" "glossing 1".
class RecordingSound : public ISound {
public:
    explicit RecordingSound(CallLog& log) : m_Log(&log) {}
    void PlaySound(std::string_view clip, float volumeFactor) override;
    void PlayEatSound() override { m_Log->Note("PlayEatSound"); }
    void UpdateVolume() override { m_Log->Note("UpdateVolume"); }

private:
    CallLog* m_Log;
};
