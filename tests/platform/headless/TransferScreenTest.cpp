#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/ui/Text.h"
#include "platform/headless/AppRun.h"
#include "platform/store/AssetDir.h"
#include "platform/store/LevelFiles.h"
#include "progress/LevelManager.h"
#include "progress/PlayerData.h"
#include "progress/ProgressCode.h"
#include "services/IClipboard.h"
#include "ui/Transfer.h"
#include "ui/UIManager.h"

namespace {

using sawdust::ScriptedApp;

struct Played {
    Played() {
        store.SetInt(PrefKey::FirstOpen, 1);
        store.SetString(PrefKey::Apple, "111");
        store.SetString(PrefKey::ParMarks, "01");
        store.SetInt(PrefKey::HintCount, 8);
        store.SetFloat(PrefKey::MusicVolume, 0.9f);
        code = progress_code::Encode(progress_code::Read(store));
    }
    engine::MemoryPreferenceStore store;
    std::string code;
};

struct Seen {
    std::string message;   // the transfer screen's last
    std::string clipboard; // what is on it at the end
};

// What the store holds but the game's own start-up note of its version.
std::map<std::string, engine::MemoryPreferenceStore::Value> Held(const engine::MemoryPreferenceStore& store) {
    auto values = store.Values();
    values.erase(PrefKey::BundleVersion);
    return values;
}

// Runs `script` on an app over `store` with `clipboard` on the clipboard (the clipboard lives
// as long as the app).
Seen RunWith(engine::MemoryPreferenceStore& store, const std::string& clipboard, const std::string& script) {
    LevelLists pack = LoadLevelLists(platform::AssetDir() + "/levels");
    EXPECT_EQ(pack.error, "");
    ScriptedApp app(pack.normal, pack.hard, &store, 540, 960);
    EXPECT_EQ(app.StartError(), "");
    if (!clipboard.empty()) Clipboard::Get().SetText(clipboard);
    const ParsedScript parsed = ParseScript(script);
    EXPECT_EQ(parsed.error, "");
    std::string error;
    EXPECT_EQ(app.Run(parsed.steps, error), 0) << error;
    Seen seen{app.GetApp().ui->pfb_Transfer->message->text, ""};
    Clipboard::Get().RequestText([&seen](bool got, const std::string& text) { seen.clipboard = got ? text : ""; });
    return seen;
}

constexpr const char* kOpenImport = "wait 2; tap pfb_Home/btnSettings; wait 1; tap pfb_Settings/importProgress; wait 1; "
                                    "tap pfb_Transfer/btnFirst; wait 1";

// Export's Copy puts the player's code on the clipboard; Import's Paste on another device
// asks, then takes it: the marks, the hints and the settings are the first device's at once.
TEST(TransferScreen, ExportCopiesTheCodeAndImportTakesItAfterAsking) {
    Played first;
    const Seen copied =
        RunWith(first.store, "", "wait 2; tap pfb_Home/btnSettings; wait 1; tap pfb_Settings/exportProgress; wait 1; "
                                 "tap pfb_Transfer/btnFirst; wait 0.5");
    EXPECT_NE(copied.message.find("Copied"), std::string::npos) << copied.message;
    EXPECT_EQ(copied.clipboard, first.code);

    engine::MemoryPreferenceStore second;
    second.SetInt(PrefKey::FirstOpen, 1);
    // Cancel on the question changes nothing; Replace takes the code.
    const auto before = Held(second);
    RunWith(second, first.code, std::string(kOpenImport) + "; tap pfb_Confirm/btnNo; wait 1");
    EXPECT_EQ(Held(second), before);
    const Seen done = RunWith(second, first.code, std::string(kOpenImport) + "; tap pfb_Confirm/btnYes; wait 1");
    EXPECT_EQ(done.message, "Progress imported.");
    EXPECT_EQ(progress_code::Read(second), progress_code::Read(first.store));
}

// A damaged code or an empty clipboard says why on the screen and changes nothing.
TEST(TransferScreen, ABadPasteSaysWhyAndChangesNothing) {
    Played first;
    std::string damaged = first.code;
    damaged[7] = damaged[7] == 'Q' ? 'R' : 'Q';
    struct Case {
        std::string clipboard;
        std::string says;
    };
    const Case cases[] = {
        {damaged, std::string(progress_code::kDamaged) + ". Nothing was changed."},
        {"SAW9-" + first.code.substr(5), std::string(progress_code::kNewer) + ". Nothing was changed."},
        {"", "Nothing was read: the clipboard is empty."},
    };
    for (const Case& c : cases) {
        engine::MemoryPreferenceStore store;
        store.SetInt(PrefKey::FirstOpen, 1);
        store.SetString(PrefKey::Apple, "1");
        const auto before = Held(store);
        EXPECT_EQ(RunWith(store, c.clipboard, kOpenImport).message, c.says) << c.clipboard;
        EXPECT_EQ(Held(store), before) << c.clipboard;
    }
}

} // namespace
