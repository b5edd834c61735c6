/*
 * Converts a level's commands to and from their stored text. Parse checks the whole text once and
 * keeps the command part as a string; Next then walks that string without checking it again, and
 * Append extends it in the same form.
 */
#include "progress/KeptPlay.h"

#include <charconv>

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
} // namespace

std::optional<KeptPlay> KeptPlay::Parse(std::string_view text) {
    // The shortest text accepted is like "N3:", a level with no commands yet.
    if (text.size() < 3 || (text[0] != 'N' && text[0] != 'H')) return std::nullopt;
    KeptPlay play;
    play.hard = text[0] == 'H';
    size_t at = 1;
    while (at < text.size() && IsDigit(text[at])) ++at;
    const size_t digits = at - 1;
    // At most five digits also means the number fits in level, so the result of from_chars needs
    // no check.
    if (digits == 0 || digits > 5 || at >= text.size() || text[at] != ':') return std::nullopt;
    if (digits > 1 && text[1] == '0') return std::nullopt; // one way to write each number
    std::from_chars(text.data() + 1, text.data() + at, play.level);
    if (play.level > kMaxLevel) return std::nullopt;
    const std::string_view commands = text.substr(at + 1);
    size_t count = 0;
    for (size_t i = 0; i < commands.size();) {
        if (!IsCommand(commands[i])) return std::nullopt;
        ++i;
        const size_t start = i;
        while (i < commands.size() && IsDigit(commands[i])) ++i;
        // Eight digits fit easily in the integer but can still exceed kMaxWaitMicros, as 99999999
        // does, hence the second test below.
        if (i - start > 8) return std::nullopt;
        if (i - start > 1 && commands[start] == '0') return std::nullopt;
        if (i > start) {
            int64_t wait = 0;
            std::from_chars(commands.data() + start, commands.data() + i, wait);
            if (wait > kMaxWaitMicros) return std::nullopt;
        }
        // Counts letters, not characters: "R66667U" is two commands.
        if (++count > kMaxCommands) return std::nullopt;
    }
    play.commands.assign(commands);
    return play;
}

void KeptPlay::Format(std::string& out) const {
    out.clear();
    out += hard ? 'H' : 'N';
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, level).ptr;
    out.append(digits, end);
    out += ':';
    out += commands;
}

bool KeptPlay::Next(std::string_view commands, size_t& at, Command& command) {
    if (at >= commands.size()) return false;
    command.letter = commands[at++];
    const size_t start = at;
    while (at < commands.size() && IsDigit(commands[at])) ++at;
    // Stays -1 when no digits follow the letter, which keeps a plain "R" apart from "R0", a timed
    // command with no wait.
    command.waitMicros = -1;
    if (at > start) {
        int64_t wait = 0;
        std::from_chars(commands.data() + start, commands.data() + at, wait);
        command.waitMicros = wait;
    }
    return true;
}

void KeptPlay::Append(std::string& commands, char letter, int64_t waitMicros) {
    commands += letter;
    // A negative wait leaves the bare letter, which Next reads back as -1.
    if (waitMicros < 0) return;
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, waitMicros).ptr;
    commands.append(digits, end);
}

// A missing key and a text that Parse refuses give the same empty result.
std::optional<KeptPlay> ReadKeptPlay(const engine::IPreferenceStore& store) {
    if (!store.HasKey(PrefKey::Resume)) return std::nullopt;
    return KeptPlay::Parse(store.GetString(PrefKey::Resume, ""));
}
