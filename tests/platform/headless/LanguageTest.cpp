#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/PreferenceStore.h"
#include "engine/Scene.h"
#include "engine/ui/Text.h"
#include "infra/Strings.h"
#include "platform/headless/AppRun.h"
#include "platform/store/AssetDir.h"
#include "platform/store/LevelFiles.h"
#include "progress/PlayerData.h"
#include "ui/Announcer.h"
#include "ui/Panels.h"
#include "ui/UIBehavior.h"
#include "ui/UIManager.h"

namespace {

using sawdust::ScriptedApp;

nlohmann::json ReadTable(const std::string& code) {
    std::ifstream in(platform::AssetDir() + "/lang/" + code + ".json");
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str());
}

std::vector<std::string> Forms(const nlohmann::json& value) {
    if (value.is_string()) return {value.get<std::string>()};
    std::vector<std::string> all;
    for (const auto& [form, text] : value.items()) all.push_back(text.get<std::string>());
    return all;
}

// A table text as a pattern of a whole shown text: its placeholders stand for anything.
std::regex Pattern(const std::string& text) {
    static const std::regex placeholder(R"(\\\{[0-9]+\\\})");
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    const std::string escaped = std::regex_replace(text, special, R"(\$&)");
    return std::regex(std::regex_replace(escaped, placeholder, "(.+)"));
}

int Letters(const std::string& text) {
    int n = 0;
    bool inPlaceholder = false;
    for (char c : text) {
        inPlaceholder = c == '{' ? true : c == '}' ? false : inPlaceholder;
        if (!inPlaceholder && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) ++n;
    }
    return n;
}

// English's texts that German says otherwise, each as the pattern of a whole text, with
// German's patterns for the same key (a text both could be is not English's alone).
struct English {
    std::string key;
    std::regex pattern;
    std::vector<std::regex> german;
};

std::vector<English> EnglishOnly() {
    const nlohmann::json en = ReadTable("en");
    const nlohmann::json de = ReadTable("de");
    std::vector<English> out;
    for (const auto& [key, value] : en.items()) {
        const std::vector<std::string> germanForms = Forms(de.at(key));
        for (const std::string& text : Forms(value)) {
            // "{0} – {1}" or ", " say nothing of a language on their own.
            if (Letters(text) < 3) continue;
            if (std::find(germanForms.begin(), germanForms.end(), text) != germanForms.end()) continue;
            English e{key, Pattern(text), {}};
            for (const std::string& g : germanForms) e.german.push_back(Pattern(g));
            out.push_back(std::move(e));
        }
    }
    return out;
}

// Every text on every screen, shown or not yet (a template's text is put into the language
// when its screen is made, whether it shows or not).
std::vector<std::string> ScreenTexts() {
    std::vector<std::string> out;
    UIManager* ui = UIManager::Instance();
    if (!ui) return out;
    for (UIBehavior* screen : ui->listPopup) {
        for (const engine::Text* t : screen->GetNode().GetComponentsInChildren<engine::Text>(true)) {
            if (!t->text.empty()) out.push_back(t->text);
        }
    }
    return out;
}

// The shown texts that split a word to fit their rect ("Überspri" over "ngen").
std::vector<std::string> Split() {
    std::vector<std::string> out;
    UIManager* ui = UIManager::Instance();
    if (!ui) return out;
    for (UIBehavior* screen : ui->listPopup) {
        if (!screen->IsVisible()) continue;
        for (const engine::Text* t : screen->GetNode().GetComponentsInChildren<engine::Text>(false)) {
            if (!t->text.empty() && !t->GetLayout().fits) out.push_back(t->text);
        }
    }
    return out;
}

std::vector<std::string> Leaks(const std::vector<std::string>& shown, const std::vector<English>& english) {
    std::vector<std::string> leaks;
    for (const std::string& text : shown) {
        for (const English& e : english) {
            if (!std::regex_match(text, e.pattern)) continue;
            const bool german = std::any_of(e.german.begin(), e.german.end(),
                                            [&](const std::regex& g) { return std::regex_match(text, g); });
            if (!german) leaks.push_back(e.key + ": " + text);
        }
    }
    return leaks;
}

int Play(ScriptedApp& app, const std::string& script) {
    const ParsedScript parsed = ParseScript(script);
    EXPECT_EQ(parsed.error, "") << script;
    std::string error;
    const int code = app.Run(parsed.steps, error);
    EXPECT_EQ(code, 0) << script << ": " << error;
    return code;
}

LevelLists Pack() {
    LevelLists pack = LoadLevelLists(platform::AssetDir() + "/levels");
    EXPECT_EQ(pack.error, "");
    return pack;
}

std::vector<std::string> JsonTexts(const ScriptedApp& app) {
    return nlohmann::json::parse(app.ResultJson()).at("texts").get<std::vector<std::string>>();
}

struct Visit {
    const char* name;
    bool firstRun;        // the welcome is up
    const char* script;
    const char* german;   // a line of "texts" this visit shows in German
};

const Visit kVisits[] = {
    {"home", true, "wait 2", "Willkommen bei Sawdust!"},
    {"tutorial", true, "wait 1; tap pfb_TutorialPanel/button1; wait 4.3", "Überspringen"},
    {"home list", false, "wait 2", "Schwer"},
    {"settings", false, "wait 2; tap pfb_Home/btnSettings; wait 1", "Einstellungen"},
    {"access", false, "wait 2; tap pfb_Home/btnSettings; wait 1; tap pfb_Settings/btnAccess; wait 1", "Sprache"},
    {"controls", false,
     "wait 2; tap pfb_Home/btnSettings; wait 1; tap pfb_Settings/btnAccess; wait 1; tap pfb_Access/btnControls; wait 1; "
     "tap pfb_Controls/slotHint1; wait 0.5",
     "Standardtasten"},
    {"reset question", false, "wait 2; tap pfb_Home/btnSettings; wait 1; tap pfb_Settings/resetProgress; wait 1",
     "Abbrechen"},
    {"quit question", false, "wait 2; tap pfb_Home/btnExit; wait 1", "Beenden"},
    {"shop", false, "wait 2; tap pfb_Home/btnShop; wait 1", "Laden"},
    {"gameplay", false, "wait 2; tap list 1; wait 4", "Züge 0"},
    {"no way back", false, "wait 2; tap list 3; wait 4; moves DD; wait 2; tap pfb_Gameplay/btnNextMove; wait 3", "Zurück"},
    {"result", false, "wait 2; tap list 0; moves RRR; wait 4", "Gut gemacht!"},
    {"daily", false, "wait 2; tap pfb_Home/btnDays; wait 1", "Tageslevel"},
    {"editor", false,
     "wait 2; tap pfb_Home/btnEditor; wait 1; tap pfb_Editor/btnWidthMore; tap pfb_Editor/board; wait 1", "5 breit"},
    {"name pad", false, "wait 2; tap pfb_Home/btnEditor; wait 1; tap pfb_Editor/btnName; wait 0.5", "Fertig"},
    {"my levels", false, "wait 2; tap pfb_Home/btnMine; wait 1", "Meine"},
    {"export", false, "wait 2; tap pfb_Home/btnSettings; wait 1; tap pfb_Settings/exportProgress; wait 1", "Kopieren"},
};

// Run in German, no screen shows a text of English's that German says otherwise: a text
// written in a template or in the code that bypasses the tables would be one. The same
// check run in English finds such texts, so it can find them.
TEST(German, NoScreenShowsEnglishAndTheTextsAreGerman) {
    const std::vector<English> english = EnglishOnly();
    ASSERT_GT(english.size(), 100u);
    LevelLists pack = Pack();
    for (const Visit& v : kVisits) {
        SCOPED_TRACE(v.name);
        for (const char* language : {"de", "en"}) {
            engine::MemoryPreferenceStore store;
            if (!v.firstRun) store.SetInt(PrefKey::FirstOpen, 1);
            ScriptedApp app(pack.normal, pack.hard, &store, 1080, 1920, {}, AdConfig::Defaults(), {}, language);
            ASSERT_EQ(app.StartError(), "");
            Play(app, v.script);
            const std::vector<std::string> leaks = Leaks(ScreenTexts(), english);
            const std::vector<std::string> lines = JsonTexts(app);
            EXPECT_EQ(Split(), std::vector<std::string>{}) << language;
            if (std::string(language) == "de") {
                EXPECT_EQ(leaks, std::vector<std::string>{});
                EXPECT_NE(std::find(lines.begin(), lines.end(), v.german), lines.end())
                    << v.german << " is not among " << nlohmann::json(lines).dump();
            } else {
                EXPECT_FALSE(leaks.empty());
            }
        }
    }
}

// What the screen reader hears is German too.
TEST(German, TheAnnouncementsAreGerman) {
    LevelLists pack = Pack();
    engine::MemoryPreferenceStore store;
    store.SetInt(PrefKey::FirstOpen, 1);
    ScriptedApp app(pack.normal, pack.hard, &store, 1080, 1920, {}, AdConfig::Defaults(), {}, "de");
    Play(app, "wait 2; tap list 0; wait 4; moves L; wait 2; tap pfb_Gameplay/btnUndo; wait 1; moves RRR; wait 4");
    const std::vector<std::string> said =
        nlohmann::json::parse(app.ResultJson()).at("announced").get<std::vector<std::string>>();
    const std::vector<std::string> wanted = {"Level 0", "umgedreht", "zurückgenommen", "Holz gefressen",
                                             "gewonnen mit 3 Zügen, Bestwert 3"};
    for (const std::string& w : wanted) {
        EXPECT_TRUE(std::any_of(said.begin(), said.end(), [&](const std::string& s) { return s.find(w) != std::string::npos; }))
            << w << " is not in " << nlohmann::json(said).dump();
    }
    EXPECT_EQ(Leaks(said, EnglishOnly()), std::vector<std::string>{});
}

std::string SettingsTitle() {
    UIManager* ui = UIManager::Instance();
    for (const engine::Text* t : ui->pfb_Settings->GetNode().GetComponentsInChildren<engine::Text>(true)) {
        if (t->GetNode().Name() == "Title") return t->text;
    }
    return {};
}

// The settings' row steps to German: the open screens change at once, the choice is kept and
// the next start is German; --lang outranks it for its run, and a progress reset goes back to
// the system's language (English here).
TEST(German, TheChosenLanguageIsKeptAcrossARestartAndResetWithTheProgress) {
    LevelLists pack = Pack();
    engine::MemoryPreferenceStore store;
    store.SetInt(PrefKey::FirstOpen, 1);
    const std::string open = "wait 2; tap pfb_Home/btnSettings; wait 1; tap pfb_Settings/btnAccess; wait 1";
    {
        ScriptedApp app(pack.normal, pack.hard, &store);
        Play(app, open);
        EXPECT_EQ(SettingsTitle(), "Settings");
        Play(app, "tap pfb_Access/btnLanguage; wait 0.5");
        EXPECT_EQ(store.GetString(PrefKey::Language, ""), "de");
        EXPECT_EQ(SettingsTitle(), "Einstellungen");
        const std::vector<std::string> lines = JsonTexts(app);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Deutsch"), lines.end());
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Barrierefreiheit"), lines.end());
    }
    {
        ScriptedApp app(pack.normal, pack.hard, &store);
        Play(app, "wait 2");
        EXPECT_EQ(SettingsTitle(), "Einstellungen");
    }
    {
        ScriptedApp app(pack.normal, pack.hard, &store, 1080, 1920, {}, AdConfig::Defaults(), {}, "en");
        Play(app, "wait 2");
        EXPECT_EQ(SettingsTitle(), "Settings");
        EXPECT_EQ(store.GetString(PrefKey::Language, ""), "de"); // the run's choice is not kept
    }
    {
        ScriptedApp app(pack.normal, pack.hard, &store);
        Play(app, "wait 2; tap pfb_Home/btnSettings; wait 1; tap pfb_Settings/resetProgress; wait 1; tap pfb_Confirm/btnYes; wait 1");
        EXPECT_EQ(store.GetString(PrefKey::Language, "?"), "");
        EXPECT_EQ(SettingsTitle(), "Settings");
    }
}

} // namespace
