// The progress code read from arbitrary text: it is refused with one of its messages, leaving
// the store as it was, or taken whole; what is taken writes out again as the same code, and
// every code written is read back to the same values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "engine/PreferenceStore.h"
#include "progress/PlayerData.h"
#include "progress/ProgressCode.h"

using fuzzcheck::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::MemoryPreferenceStore store;
    store.SetString(PrefKey::Apple, "101");
    store.SetInt(PrefKey::HintCount, 5);
    const auto before = store.Values();
    const progress_code::Decoded decoded = progress_code::Decode(text);
    const std::string error = progress_code::Import(store, text);
    Require(error == decoded.error, "two reads of one code disagree");
    if (!decoded.ok) {
        Require(error == progress_code::kEmpty || error == progress_code::kNotACode || error == progress_code::kDamaged ||
                    error == progress_code::kNewer,
                "a refusal without one of the messages");
        Require(store.Values() == before, "a refused code changed the store");
        return 0;
    }
    Require(progress_code::Read(store) == decoded.progress, "the store does not hold what the code said");
    const std::string again = progress_code::Encode(decoded.progress);
    const progress_code::Decoded back = progress_code::Decode(again);
    Require(back.ok && back.progress == decoded.progress, "a code written from a taken one does not read back");
    // Blanks around it aside, a code taken is exactly the one the game writes for its values.
    std::string_view trimmed = text;
    while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t' || trimmed.front() == '\n' || trimmed.front() == '\r'))
        trimmed.remove_prefix(1);
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t' || trimmed.back() == '\n' || trimmed.back() == '\r'))
        trimmed.remove_suffix(1);
    Require(trimmed == again, "a second spelling of the same values was taken");
    return 0;
}
