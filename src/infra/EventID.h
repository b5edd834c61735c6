#pragma once
#include <string>

// The event names of the game. The first eight may be reassigned at run time; the last four
// are fixed. The capital "A" in "update_apple_All" and "despawn_All" is part of the name.
class EventID {
public:
    EventID() = delete;

    static inline std::string none = "none";
    static inline std::string m_start_game = "start_game";
    static inline std::string m_end_game = "end_game";
    static inline std::string m_revive = "revive";
    static inline std::string m_pause = "pause";
    static inline std::string m_end_state = "end_state";
    static inline std::string m_change_sound_state = "change_sound_state";
    // Fired when the banner has loaded; nothing listens to it.
    static inline std::string m_rebuild_layout = "rebuild_layout";

    static inline const std::string m_update_scroll = "update_scroll";
    static inline const std::string m_update_apple_all = "update_apple_All";
    static inline const std::string m_despawn_all = "despawn_All";
    static inline const std::string m_win = "win";
};
