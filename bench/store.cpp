// The cost of saving a preference: one change, and a slider drag (60 changes in a row).
// Set TMPDIR to measure on a particular disk.
#include "platform/store/SqlitePreferenceStore.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Gives one benchmark run a directory of its own. Each SQLite benchmark declares it before the
// store, so the store is destroyed first and the directory is removed after it.
class BenchDir {
public:
    // mkdtemp fills in the X's inside pattern itself, so after the call pattern holds the real
    // name; on failure the path is left empty.
    BenchDir() {
        std::string pattern = (fs::temp_directory_path() / "sawdust-bench-XXXXXX").string();
        m_Path = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~BenchDir() {
        std::error_code ec;
        fs::remove_all(m_Path, ec);
    }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

// The keys the game keeps, so the table has its real size.
void Seed(engine::IPreferenceStore& store) {
    for (const char* key : {"CurrentLevel", "CurrentHardLevel", "LevelPassed", "LevelOfDifficult", "Vibration", "HintCount", "FirstOpen"})
        store.SetInt(key, 1);
    store.SetFloat("SFXVolume", 0.5f);
    store.SetFloat("MusicVolume", 0.3f);
    store.SetString("Apple", std::string(50, '1'));
    store.SetString("AppleHard", "1,1,1,1,1");
    store.SetString("BundleVersion", "0.1.0");
}

double Microseconds(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

void ReportLatency(benchmark::State& state, std::vector<double>& samples) {
    if (samples.empty()) return;
    auto at = [&](double q) {
        // The index is rounded down: for 1000 samples the median is at 499 (0.5 * 999 = 499.5) and
        // the 99th percentile at 989. An empty list has returned above, since size() - 1 would
        // wrap round.
        auto it = samples.begin() + static_cast<std::ptrdiff_t>(q * static_cast<double>(samples.size() - 1));
        std::nth_element(samples.begin(), it, samples.end());
        return *it;
    };
    state.counters["median_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
}

template <class Store, class Change>
void Measure(benchmark::State& state, Store& store, Change change) {
    Seed(store);
    std::vector<double> samples;
    // Room for 65536 samples up front: a reallocation would fall after the second clock reading,
    // outside the sample, but still inside the library's own timing of the loop.
    samples.reserve(1 << 16);
    int n = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        change(store, ++n);
        samples.push_back(Microseconds(Clock::now() - start));
    }
    ReportLatency(state, samples);
}

void SetHintCount(engine::IPreferenceStore& store, int n) { store.SetInt("HintCount", n); }

// One pass of a volume slider: a change on each of 60 frames.
void DragSlider(engine::IPreferenceStore& store, int n) {
    // Pass n = 1 writes 0.01 to 0.60 and pass 2 starts at 0.02; n = 41 is the first pass to run
    // past 0.99 and go on from 0.
    for (int frame = 0; frame < 60; ++frame) store.SetFloat("MusicVolume", static_cast<float>((n + frame) % 100) / 100.0f);
}

// Baseline: the same changes kept in memory only.
void BM_MemorySet(benchmark::State& state) {
    engine::MemoryPreferenceStore store;
    Measure(state, store, SetHintCount);
}

void BM_SqliteSet(benchmark::State& state) {
    BenchDir dir;
    platform::SqlitePreferenceStore store(dir.Path());
    Measure(state, store, SetHintCount);
    // Asked once the loop is over; an error here marks the run as failed, so the time of changes
    // the store does not report saved is not taken for a result.
    if (!store.IsSaved()) state.SkipWithError("changes were not saved");
}

void BM_MemorySliderDrag(benchmark::State& state) {
    engine::MemoryPreferenceStore store;
    Measure(state, store, DragSlider);
}

void BM_SqliteSliderDrag(benchmark::State& state) {
    BenchDir dir;
    platform::SqlitePreferenceStore store(dir.Path());
    Measure(state, store, DragSlider);
    if (!store.IsSaved()) state.SkipWithError("changes were not saved");
}

} // namespace

BENCHMARK(BM_MemorySet);
BENCHMARK(BM_SqliteSet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemorySliderDrag)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteSliderDrag)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
