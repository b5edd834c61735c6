#include "progress/ProgressCode.h"

#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <variant>
#include <vector>

#include "progress/LevelManager.h"
#include "progress/PlayerData.h"

namespace progress_code {

namespace {

constexpr std::string_view kPrefix = "SAW";
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
// The two sections of the values: what was played, then the settings.
constexpr uint8_t kPlaySection = 'P';
constexpr uint8_t kSettingsSection = 'S';
// Where text values stop: longer than any the game writes (a key map is about 150 characters,
// a year of daily wins under 3000).
constexpr size_t kMaxText = 4096;

// ---- the later values ---------------------------------------------------------------------
// Each is a member of Progress and one line of kLater, under the next tag: the table is all
// that reads, writes, checks and stores it. Its default is the member's in a Progress{}; a
// whole number may read another default from the store when the key is missing (one that
// depends on the device).
struct Whole {
    int32_t Progress::*member;
    const int32_t* stored = nullptr; // the store's default where it is not the code's
};
struct Real {
    float Progress::*member;
};
// Printable ASCII only: anything else in the store travels as the default.
struct Text {
    std::string Progress::*member;
};
struct Later {
    uint8_t tag; // ascending, never reused: a build that meets one it lacks calls the code newer
    const char* key;
    std::variant<Whole, Real, Text> value;
};
const std::array kLater{
    Later{1, PrefKey::NoWayBack, Whole{&Progress::noWayBack}},
    Later{2, PrefKey::LeftHanded, Whole{&Progress::leftHanded}},
    Later{3, PrefKey::ReducedMotion, Whole{&Progress::reducedMotion, &PlayerData::reducedMotionDefault}},
    Later{4, PrefKey::HighContrast, Whole{&Progress::highContrast}},
    Later{5, PrefKey::KeyMap, Text{&Progress::keyMap}},
    Later{6, PrefKey::DailyWins, Text{&Progress::dailyWins}},
    Later{7, PrefKey::TextSize, Whole{&Progress::textSize}},
    Later{8, PrefKey::Language, Text{&Progress::language}},
};

bool SoundText(const std::string& text) {
    if (text.size() > kMaxText) return false;
    for (const char c : text)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

bool IsDefault(const Later& row, const Progress& p) {
    static const Progress defaults;
    return std::visit([&](const auto& v) { return p.*v.member == defaults.*v.member; }, row.value);
}

uint32_t Crc32(uint8_t version, const std::vector<uint8_t>& bytes, size_t count) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    auto add = [&](uint8_t b) { c = table[(c ^ b) & 0xFFu] ^ (c >> 8); };
    add(version);
    for (size_t i = 0; i < count; ++i) add(bytes[i]);
    return c ^ 0xFFFFFFFFu;
}

// ---- writing ----------------------------------------------------------------------------

void PutInt(std::vector<uint8_t>& out, int32_t value) {
    // Zigzag, then seven bits a byte: small counts take one byte, a negative one no more.
    uint32_t v = (static_cast<uint32_t>(value) << 1) ^ static_cast<uint32_t>(value >> 31);
    while (v >= 0x80u) {
        out.push_back(static_cast<uint8_t>(v | 0x80u));
        v >>= 7;
    }
    out.push_back(static_cast<uint8_t>(v));
}

void PutFloat(std::vector<uint8_t>& out, float value) {
    uint32_t bits = 0; // libc++ 14 has no std::bit_cast
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

// A digit a level, two to a byte; an odd count ends on a nibble of 15.
void PutMarks(std::vector<uint8_t>& out, const std::string& marks) {
    PutInt(out, static_cast<int32_t>(marks.size()));
    for (size_t i = 0; i < marks.size(); i += 2) {
        const auto hi = static_cast<uint8_t>(marks[i] - '0');
        const auto lo = static_cast<uint8_t>(i + 1 < marks.size() ? marks[i + 1] - '0' : 15);
        out.push_back(static_cast<uint8_t>(hi << 4 | lo));
    }
}

// Only digits travel: a stored string with anything else is cut at its first other character,
// as the game would read no mark from it there anyway. Trailing zeros go too: a level past the
// string reads as 0, so a player with three wins of sixty levels sends three digits.
std::string Digits(const std::string& text) {
    size_t n = 0;
    while (n < text.size() && n < kMaxMarks && text[n] >= '0' && text[n] <= '9') ++n;
    while (n > 0 && text[n - 1] == '0') --n;
    return text.substr(0, n);
}

// ---- reading ----------------------------------------------------------------------------

class Reader {
public:
    Reader(const std::vector<uint8_t>& bytes, size_t end) : m_Bytes(bytes), m_End(end) {}

    std::optional<uint8_t> Byte() {
        if (m_At >= m_End) return std::nullopt;
        return m_Bytes[m_At++];
    }
    std::optional<int32_t> Int() {
        uint64_t v = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            const std::optional<uint8_t> b = Byte();
            if (!b) return std::nullopt;
            v |= static_cast<uint64_t>(*b & 0x7Fu) << shift;
            if (!(*b & 0x80u)) {
                if (v > 0xFFFFFFFFu) return std::nullopt;
                // One way to write each number: no trailing zero groups.
                if (shift > 0 && (*b & 0x7Fu) == 0) return std::nullopt;
                const auto u = static_cast<uint32_t>(v);
                return static_cast<int32_t>((u >> 1) ^ (0u - (u & 1u)));
            }
        }
        return std::nullopt;
    }
    std::optional<float> Float() {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) {
            const std::optional<uint8_t> b = Byte();
            if (!b) return std::nullopt;
            bits |= static_cast<uint32_t>(*b) << (8 * i);
        }
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    std::optional<std::string> Marks() {
        const std::optional<int32_t> count = Int();
        if (!count || *count < 0 || static_cast<size_t>(*count) > kMaxMarks) return std::nullopt;
        std::string out;
        out.reserve(static_cast<size_t>(*count));
        for (int32_t i = 0; i < *count; i += 2) {
            const std::optional<uint8_t> b = Byte();
            if (!b) return std::nullopt;
            const int hi = *b >> 4, lo = *b & 0x0F;
            if (hi > 9) return std::nullopt;
            out += static_cast<char>('0' + hi);
            if (i + 1 < *count) {
                if (lo > 9) return std::nullopt;
                out += static_cast<char>('0' + lo);
            } else if (lo != 15) {
                return std::nullopt;
            }
        }
        // Written without trailing zeros, so each set of marks has one spelling.
        if (!out.empty() && out.back() == '0') return std::nullopt;
        return out;
    }
    bool AtEnd() const { return m_At == m_End; }

private:
    const std::vector<uint8_t>& m_Bytes;
    size_t m_End;
    size_t m_At = 0;
};

bool Base64Decode(std::string_view text, std::vector<uint8_t>& out) {
    if (text.size() % 4 == 1) return false;
    uint32_t acc = 0;
    int bits = 0;
    for (const char c : text) {
        const size_t v = kAlphabet.find(c);
        if (v == std::string_view::npos) return false;
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>(acc >> bits));
        }
    }
    // The unused low bits of the last character are zero in a code Encode wrote.
    return (acc & ((1u << bits) - 1u)) == 0;
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

} // namespace

Progress Read(const engine::IPreferenceStore& store) {
    Progress p;
    p.currentLevel = store.GetInt(PrefKey::CurrentLevel, PrefDefault::CurrentLevel);
    p.currentHardLevel = store.GetInt(PrefKey::CurrentHardLevel, PrefDefault::CurrentHardLevel);
    p.levelPassed = store.GetInt(PrefKey::LevelPassed, PrefDefault::LevelPassed);
    p.levelOfDifficult = store.GetInt(PrefKey::LevelOfDifficult, PrefDefault::LevelOfDifficult);
    p.hintCount = store.GetInt(PrefKey::HintCount, PrefDefault::HintCount);
    p.apple = Digits(store.GetString(PrefKey::Apple, ""));
    p.appleHard = Digits(store.GetString(PrefKey::AppleHard, ""));
    p.parMarks = Digits(store.GetString(PrefKey::ParMarks, ""));
    p.parMarksHard = Digits(store.GetString(PrefKey::ParMarksHard, ""));
    p.sfxVolume = store.GetFloat(PrefKey::SFXVolume, PrefDefault::SFXVolume);
    p.musicVolume = store.GetFloat(PrefKey::MusicVolume, PrefDefault::MusicVolume);
    p.vibration = store.GetInt(PrefKey::Vibration, PrefDefault::Vibration);
    p.keyRepeat = store.GetInt(PrefKey::KeyRepeat, PrefDefault::KeyRepeat);
    for (const Later& row : kLater) {
        if (const auto* whole = std::get_if<Whole>(&row.value)) {
            p.*whole->member = store.GetInt(row.key, whole->stored ? *whole->stored : p.*whole->member);
        } else if (const auto* real = std::get_if<Real>(&row.value)) {
            const float got = store.GetFloat(row.key, p.*real->member);
            if (std::isfinite(got)) p.*real->member = got;
        } else if (const auto* text = std::get_if<Text>(&row.value)) {
            std::string got = store.GetString(row.key, "");
            if (SoundText(got)) p.*text->member = std::move(got);
        }
    }
    return p;
}

std::string Encode(const Progress& in) {
    std::vector<uint8_t> bytes;
    bytes.push_back(kPlaySection);
    for (const int32_t v : {in.currentLevel, in.currentHardLevel, in.levelPassed, in.levelOfDifficult, in.hintCount})
        PutInt(bytes, v);
    for (const std::string* marks : {&in.apple, &in.appleHard, &in.parMarks, &in.parMarksHard}) PutMarks(bytes, Digits(*marks));
    bytes.push_back(kSettingsSection);
    // A volume that is no number would be refused on the way back in: it travels as the default.
    PutFloat(bytes, std::isfinite(in.sfxVolume) ? in.sfxVolume : PrefDefault::SFXVolume);
    PutFloat(bytes, std::isfinite(in.musicVolume) ? in.musicVolume : PrefDefault::MusicVolume);
    PutInt(bytes, in.vibration);
    PutInt(bytes, in.keyRepeat);
    int version = 1;
    for (const Later& row : kLater) {
        if (IsDefault(row, in)) continue;
        if (const auto* text = std::get_if<Text>(&row.value); text && !SoundText(in.*text->member)) continue;
        if (const auto* real = std::get_if<Real>(&row.value); real && !std::isfinite(in.*real->member)) continue;
        version = 2;
        bytes.push_back(row.tag);
        if (const auto* whole = std::get_if<Whole>(&row.value)) {
            PutInt(bytes, in.*whole->member);
        } else if (const auto* real = std::get_if<Real>(&row.value)) {
            PutFloat(bytes, in.*real->member);
        } else if (const auto* text = std::get_if<Text>(&row.value)) {
            const std::string& value = in.*text->member;
            PutInt(bytes, static_cast<int32_t>(value.size()));
            bytes.insert(bytes.end(), value.begin(), value.end());
        }
    }
    const uint32_t crc = Crc32(static_cast<uint8_t>(version), bytes, bytes.size());
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(crc >> (8 * i)));

    std::string out(kPrefix);
    out += std::to_string(version);
    out += '-';
    uint32_t acc = 0;
    int bits = 0;
    for (const uint8_t b : bytes) {
        acc = (acc << 8) | b;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += kAlphabet[(acc >> bits) & 0x3Fu];
        }
    }
    if (bits > 0) out += kAlphabet[(acc << (6 - bits)) & 0x3Fu];
    return out;
}

Decoded Decode(std::string_view code) {
    Decoded result;
    auto fail = [&result](const char* why) {
        result.error = why;
        return result;
    };
    while (!code.empty() && Blank(code.front())) code.remove_prefix(1);
    while (!code.empty() && Blank(code.back())) code.remove_suffix(1);
    if (code.empty()) return fail(kEmpty);
    if (code.size() > kMaxCodeLength) return fail(kNotACode);
    if (!code.starts_with(kPrefix)) return fail(kNotACode);
    code.remove_prefix(kPrefix.size());
    size_t digits = 0;
    while (digits < code.size() && code[digits] >= '0' && code[digits] <= '9') ++digits;
    if (digits == 0 || digits >= code.size() || code[digits] != '-') return fail(kDamaged);
    if (digits > 4 || code[0] == '0') return digits > 4 && code[0] != '0' ? fail(kNewer) : fail(kDamaged);
    int version = 0;
    for (size_t i = 0; i < digits; ++i) version = version * 10 + (code[i] - '0');
    if (version > kVersion) return fail(kNewer);
    code.remove_prefix(digits + 1);

    std::vector<uint8_t> bytes;
    bytes.reserve(code.size() * 3 / 4 + 1);
    if (!Base64Decode(code, bytes) || bytes.size() < 5) return fail(kDamaged);
    const size_t end = bytes.size() - 4;
    uint32_t stored = 0;
    for (int i = 0; i < 4; ++i) stored |= static_cast<uint32_t>(bytes[end + static_cast<size_t>(i)]) << (8 * i);
    if (stored != Crc32(static_cast<uint8_t>(version), bytes, end)) return fail(kDamaged);

    Reader in(bytes, end);
    Progress& p = result.progress;
    if (in.Byte() != kPlaySection) return fail(kDamaged);
    for (int32_t* v : {&p.currentLevel, &p.currentHardLevel, &p.levelPassed, &p.levelOfDifficult, &p.hintCount}) {
        const std::optional<int32_t> got = in.Int();
        if (!got) return fail(kDamaged);
        *v = *got;
    }
    for (std::string* marks : {&p.apple, &p.appleHard, &p.parMarks, &p.parMarksHard}) {
        std::optional<std::string> got = in.Marks();
        if (!got) return fail(kDamaged);
        *marks = std::move(*got);
    }
    if (in.Byte() != kSettingsSection) return fail(kDamaged);
    for (float* v : {&p.sfxVolume, &p.musicVolume}) {
        const std::optional<float> got = in.Float();
        if (!got || !std::isfinite(*got)) return fail(kDamaged);
        *v = *got;
    }
    for (int32_t* v : {&p.vibration, &p.keyRepeat}) {
        const std::optional<int32_t> got = in.Int();
        if (!got) return fail(kDamaged);
        *v = *got;
    }
    // Version 1 ends here; version 2 goes on with at least one later value, tags ascending,
    // none at its default (each set of values has one spelling).
    if (version == 1 && !in.AtEnd()) return fail(kDamaged);
    if (version == 2 && in.AtEnd()) return fail(kDamaged);
    size_t next = 0; // the first row of kLater the next tag may name
    while (!in.AtEnd()) {
        const std::optional<uint8_t> tag = in.Byte();
        size_t at = next;
        while (at < kLater.size() && kLater[at].tag != *tag) ++at;
        if (at == kLater.size()) {
            // Past every tag this build knows: a later build's value, which this one cannot keep.
            return *tag > kLater.back().tag ? fail(kNewer) : fail(kDamaged);
        }
        next = at + 1;
        const Later& row = kLater[at];
        if (const auto* whole = std::get_if<Whole>(&row.value)) {
            const std::optional<int32_t> got = in.Int();
            if (!got) return fail(kDamaged);
            p.*whole->member = *got;
        } else if (const auto* real = std::get_if<Real>(&row.value)) {
            const std::optional<float> got = in.Float();
            if (!got || !std::isfinite(*got)) return fail(kDamaged);
            p.*real->member = *got;
        } else if (const auto* text = std::get_if<Text>(&row.value)) {
            const std::optional<int32_t> size = in.Int();
            if (!size || *size < 0 || static_cast<size_t>(*size) > kMaxText) return fail(kDamaged);
            std::string value;
            value.reserve(static_cast<size_t>(*size));
            for (int32_t i = 0; i < *size; ++i) {
                const std::optional<uint8_t> b = in.Byte();
                if (!b) return fail(kDamaged);
                value += static_cast<char>(*b);
            }
            if (!SoundText(value)) return fail(kDamaged);
            p.*text->member = std::move(value);
        }
        if (IsDefault(row, p)) return fail(kDamaged);
    }
    result.ok = true;
    return result;
}

void Write(engine::IPreferenceStore& store, const Progress& p) {
    const engine::PreferenceGroup group(store);
    store.SetInt(PrefKey::CurrentLevel, p.currentLevel);
    store.SetInt(PrefKey::CurrentHardLevel, p.currentHardLevel);
    store.SetInt(PrefKey::LevelPassed, p.levelPassed);
    store.SetInt(PrefKey::LevelOfDifficult, p.levelOfDifficult);
    store.SetInt(PrefKey::HintCount, p.hintCount);
    store.SetString(PrefKey::Apple, p.apple);
    store.SetString(PrefKey::AppleHard, p.appleHard);
    store.SetString(PrefKey::ParMarks, p.parMarks);
    store.SetString(PrefKey::ParMarksHard, p.parMarksHard);
    store.SetFloat(PrefKey::SFXVolume, p.sfxVolume);
    store.SetFloat(PrefKey::MusicVolume, p.musicVolume);
    store.SetInt(PrefKey::Vibration, p.vibration);
    store.SetInt(PrefKey::KeyRepeat, p.keyRepeat);
    for (const Later& row : kLater) {
        if (const auto* whole = std::get_if<Whole>(&row.value)) {
            store.SetInt(row.key, p.*whole->member);
        } else if (const auto* real = std::get_if<Real>(&row.value)) {
            store.SetFloat(row.key, p.*real->member);
        } else if (const auto* text = std::get_if<Text>(&row.value)) {
            store.SetString(row.key, p.*text->member);
        }
    }
}

std::string Import(engine::IPreferenceStore& store, std::string_view code) {
    const Decoded decoded = Decode(code);
    if (!decoded.ok) return decoded.error;
    Write(store, decoded.progress);
    return {};
}

std::string ImportIntoGame(PlayerData& data, std::string_view code) {
    const Decoded decoded = Decode(code);
    if (!decoded.ok) return decoded.error;
    Write(data.Store(), decoded.progress);
    data.Load();
    if (LevelManager* marks = LevelManager::Instance()) marks->ResetApple();
    data.UpdateAppleCount();
    return {};
}

} // namespace progress_code
