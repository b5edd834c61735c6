#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace synth {

namespace {

constexpr double kPi = 3.14159265358979323846;

double NoteHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// Small fixed generator so a recipe renders the same everywhere.
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed * 2654435761u + 1u) {}
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

struct Note {
    std::string voice;
    double at = 0.0;    // seconds
    double hz = 440.0;
    double hzEnd = 0.0; // sweep target, 0: none
    double gain = 0.5;
    double length = 0.3; // for held voices (pad, noise)
    double decay = 0.0;  // 0: the voice's own
    double lowpass = 0.0;
    double highpass = 0.0;
    uint32_t seed = 1;
};

// Adds one note into the buffer. Every voice starts and ends at zero, so nothing clicks.
void Voice(std::vector<float>& out, const Note& n) {
    const size_t start = static_cast<size_t>(n.at * kRate);
    double length = n.length, decay = n.decay;
    if (n.voice == "marimba") { length = std::max(length, 1.2); if (decay == 0) decay = 0.28; }
    if (n.voice == "bell") { length = std::max(length, 2.0); if (decay == 0) decay = 0.6; }
    if (n.voice == "bass") { length = std::max(length, 1.0); if (decay == 0) decay = 0.45; }
    if (n.voice == "click" && decay == 0) decay = 0.015;
    if (n.voice == "noise" && decay == 0) decay = 0.05;
    const size_t count = static_cast<size_t>(length * kRate);
    Noise noise(n.seed);
    double phase = 0.0, low = 0.0, lowIn = 0.0, high = 0.0, wobble = 1.0;
    const double lpA = n.lowpass > 0 ? 1.0 - std::exp(-2.0 * kPi * n.lowpass / kRate) : 1.0;
    const double hpA = n.highpass > 0 ? std::exp(-2.0 * kPi * n.highpass / kRate) : 0.0;
    for (size_t i = 0; i < count && start + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double u = t / length;
        double hz = n.hz;
        if (n.hzEnd > 0) hz = n.hz * std::pow(n.hzEnd / n.hz, std::min(1.0, u * 4.0));
        phase += hz / kRate;
        const double p = 2.0 * kPi * phase;
        // Short fade in and out on every voice.
        const double edge = std::min({1.0, t / 0.002, (length - t) / 0.01});
        double s = 0.0;
        if (n.voice == "marimba") {
            s = std::sin(p) * std::exp(-t / decay) + 0.25 * std::sin(4.0 * p) * std::exp(-t / (decay * 0.25));
        } else if (n.voice == "bell") {
            s = std::sin(p) * std::exp(-t / decay) + 0.35 * std::sin(2.76 * p) * std::exp(-t / (decay * 0.5)) +
                0.15 * std::sin(5.4 * p) * std::exp(-t / (decay * 0.25));
        } else if (n.voice == "bass") {
            s = (std::sin(p) + 0.2 * std::sin(2.0 * p)) * std::exp(-t / decay);
        } else if (n.voice == "pad") {
            // Two slightly detuned soft triangles that swell and fade.
            const double tri1 = 2.0 / kPi * std::asin(std::sin(p));
            const double tri2 = 2.0 / kPi * std::asin(std::sin(p * 1.004));
            const double env = std::min(1.0, t / 0.4) * std::min(1.0, (length - t) / 0.6);
            s = 0.5 * (tri1 + tri2) * env;
        } else if (n.voice == "click") {
            s = std::sin(p) * std::exp(-t / decay);
        } else if (n.voice == "noise") {
            s = noise.Next() * std::exp(-t / decay);
        } else if (n.voice == "rustle") {
            // Paper: noise whose loudness jumps about, in a bell-shaped swell.
            if (i % 220 == 0) wobble = 0.2 + 0.8 * std::fabs(noise.Next());
            s = noise.Next() * wobble * std::sin(kPi * u);
        } else {
            throw std::runtime_error("unknown voice '" + n.voice + "'");
        }
        // One-pole filters: a low pass, then a high pass.
        low += lpA * (s - low);
        s = low;
        if (hpA > 0) {
            high = hpA * (high + s - lowIn);
            lowIn = s;
            s = high;
        }
        out[start + i] += static_cast<float>(s * n.gain * edge);
    }
}

Note ReadNote(const nlohmann::json& j) {
    Note n;
    n.voice = j.at("voice").get<std::string>();
    n.at = j.value("at", 0.0);
    if (j.contains("note")) n.hz = NoteHz(j["note"].get<double>());
    n.hz = j.value("hz", n.hz);
    n.hzEnd = j.value("hzEnd", 0.0);
    n.gain = j.value("gain", 0.5);
    n.length = j.value("length", 0.3);
    n.decay = j.value("decay", 0.0);
    n.lowpass = j.value("lowpass", 0.0);
    n.highpass = j.value("highpass", 0.0);
    n.seed = j.value("seed", 1u);
    return n;
}

double Beat(const nlohmann::json& r) { return 60.0 / r.at("tempo").get<double>(); }

// A track: a chord each bar on a pad, the bass on beats one and three, and a marimba tune
// walking the chord's tones and the key's pentatonic scale, repeating in sections. The last
// bar lands on the home chord and rings out.
std::vector<Note> Track(const nlohmann::json& r) {
    const double beat = Beat(r);
    const int bars = r.at("bars").get<int>();
    const int key = r.at("key").get<int>();
    const auto chords = r.at("chords").get<std::vector<std::vector<int>>>();
    const std::vector<int> scale = {0, 2, 4, 7, 9, 12, 14, 16, 19, 21, 24};
    // Eighth-note rhythms, one per bar in turn: 1 plays a note, 0 rests.
    const auto rhythms = r.at("rhythms").get<std::vector<std::string>>();
    if (chords.empty() || rhythms.empty()) throw std::runtime_error("a track needs chords and rhythms");
    Noise rng(r.value("seed", 7u));
    std::vector<Note> notes;
    // The tune of one section (8 bars), played twice per section with the second time varied.
    const int section = 8;
    std::vector<int> tune;
    int degree = 4;
    for (int i = 0; i < section * 8; ++i) {
        const int step = static_cast<int>(std::floor((rng.Next() + 1.0f) * 2.5f)) - 2; // -2..2
        degree = std::clamp(degree + step, 2, static_cast<int>(scale.size()) - 2);
        tune.push_back(degree);
    }
    for (int bar = 0; bar < bars; ++bar) {
        const bool last = bar == bars - 1;
        const auto& chord = last ? chords.front() : chords[static_cast<size_t>(bar) % chords.size()];
        const double t0 = bar * 4 * beat;
        for (int tone : chord) {
            notes.push_back({"pad", t0, NoteHz(key + 12 + tone), 0, 0.06, (last ? 8 : 4) * beat, 0, 1800, 0, 1});
        }
        notes.push_back({"bass", t0, NoteHz(key - 12 + chord.front()), 0, 0.35, 1.0, last ? 1.2 : 0, 600, 0, 1});
        if (last) {
            notes.push_back({"marimba", t0, NoteHz(key + 24 + chord.front()), 0, 0.3, 1.2, 0.6, 5000, 0, 1});
            break;
        }
        notes.push_back({"bass", t0 + 2 * beat, NoteHz(key - 12 + chord[chord.size() > 2 ? 2 : 0]), 0, 0.28, 1.0, 0, 600, 0, 1});
        // Quiet in the first bars so the track eases in.
        if (bar < 2) continue;
        const std::string& rhythm = rhythms[static_cast<size_t>(bar) % rhythms.size()];
        const int varied = (bar / section) % 2;
        for (int e = 0; e < 8 && e < static_cast<int>(rhythm.size()); ++e) {
            if (rhythm[static_cast<size_t>(e)] != '1') continue;
            int d = tune[static_cast<size_t>(((bar % section) * 8 + e) % tune.size())];
            if (varied && e % 4 == 2) d = std::min(d + 1, static_cast<int>(scale.size()) - 1);
            // Strong beats lean on the chord: its nearest tone.
            int pitch = key + 12 + scale[static_cast<size_t>(d)];
            if (e % 4 == 0) {
                int best = pitch, bestGap = 99;
                for (int tone : chord) {
                    for (int oct : {12, 24}) {
                        const int c = key + oct + tone;
                        if (std::abs(c - pitch) < bestGap) bestGap = std::abs(c - pitch), best = c;
                    }
                }
                pitch = best;
            }
            const double gain = e % 2 == 0 ? 0.32 : 0.22;
            notes.push_back({"marimba", t0 + e * beat / 2, NoteHz(pitch), 0, gain, 1.2, 0, 6000, 0, 1});
        }
    }
    return notes;
}

} // namespace

double RecipeLength(const nlohmann::json& recipe) {
    if (recipe.contains("tempo")) {
        // The last bar rings for two.
        return (recipe.at("bars").get<int>() + 1) * 4 * Beat(recipe);
    }
    return recipe.at("length").get<double>();
}

std::vector<Rendered> RenderAll(const nlohmann::json& book) {
    std::vector<Rendered> out;
    for (const auto& recipe : book.at("sounds")) {
        const std::string name = recipe.at("name").get<std::string>();
        try {
            Rendered r;
            r.name = name;
            r.samples.assign(static_cast<size_t>(RecipeLength(recipe) * kRate), 0.0f);
            std::vector<Note> notes;
            if (recipe.contains("tempo")) {
                notes = Track(recipe);
            } else {
                for (const auto& n : recipe.at("notes")) notes.push_back(ReadNote(n));
            }
            for (const Note& n : notes) Voice(r.samples, n);
            // Loudest peak to the recipe's level; the tail fades so the end is clean.
            float peak = 0.0f;
            for (float s : r.samples) peak = std::max(peak, std::fabs(s));
            if (peak <= 0.0f) throw std::runtime_error("renders to silence");
            const float level = recipe.value("level", 0.8f) / peak;
            const size_t fade = std::min(r.samples.size(), static_cast<size_t>(0.05 * kRate));
            for (size_t i = 0; i < r.samples.size(); ++i) {
                const size_t left = r.samples.size() - i;
                const float f = left < fade ? static_cast<float>(left) / static_cast<float>(fade) : 1.0f;
                r.samples[i] *= level * f;
            }
            out.push_back(std::move(r));
        } catch (const std::exception& e) {
            throw std::runtime_error("recipe '" + name + "': " + e.what());
        }
    }
    return out;
}

} // namespace synth
