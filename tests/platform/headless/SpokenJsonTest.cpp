// The headless line's "announced" (what the announcer said in the run) and "texts" (what the
// screens draw at the script's end).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/Render.h"
#include "platform/headless/AppRun.h"
#include "platform/headless/SpokenJson.h"
#include "platform/store/AssetDir.h"
#include "platform/store/LevelFiles.h"
#include "progress/PlayerData.h"

namespace {

// at() and get() throw on a missing key or an entry that is not a string, so a malformed line
// fails the test instead of passing as an empty list.
std::vector<std::string> Strings(const nlohmann::json& line, const char* key) {
    std::vector<std::string> out;
    for (const auto& s : line.at(key)) out.push_back(s.get<std::string>());
    return out;
}

bool Has(const std::vector<std::string>& list, const std::string& text) {
    for (const std::string& s : list) {
        if (s == text) return true;
    }
    return false;
}

TEST(SpokenJson, TheLineSaysWhatWasAnnouncedAndWhatTheShownScreensDrawAtTheEnd) {
    LevelLists pack = LoadLevelLists(platform::AssetDir() + "/levels");
    ASSERT_EQ(pack.error, "");
    engine::MemoryPreferenceStore store;
    store.SetInt(PrefKey::FirstOpen, 1);
    sawdust::ScriptedApp app(pack.normal, pack.hard, &store);
    ASSERT_EQ(app.StartError(), "");
    std::string error;
    const ParsedScript played = ParseScript("tap list 2; wait 4; moves RZ");
    ASSERT_EQ(played.error, "");
    ASSERT_EQ(app.Run(played.steps, error), 0) << error;
    nlohmann::json line = nlohmann::json::parse(app.ResultJson());
    // Opening the level says its name, R eats wood and Z takes that move back, which makes three
    // entries in the order they happened.
    EXPECT_EQ(Strings(line, "announced"), (std::vector<std::string>{"Level 2", "ate wood", "undone"}));
    std::vector<std::string> texts = Strings(line, "texts");
    // The gameplay screen as it stands now, not as it stood during the run.
    EXPECT_TRUE(Has(texts, "Moves 0"));
    // A count left over from the R that Z took back would show up here.
    EXPECT_FALSE(Has(texts, "Moves 1"));
    EXPECT_TRUE(Has(texts, "Undo"));
    EXPECT_FALSE(Has(texts, "Normal"));

    const ParsedScript home = ParseScript("key Escape; wait 2");
    ASSERT_EQ(app.Run(home.steps, error), 0) << error;
    line = nlohmann::json::parse(app.ResultJson());
    texts = Strings(line, "texts");
    EXPECT_TRUE(Has(texts, "Normal"));
    EXPECT_FALSE(Has(texts, "Undo")); // the gameplay screen is gone with its texts
    // The same app ran both scripts, and announcements are kept from run to run while texts are
    // not: still the three from before, as going home added none.
    EXPECT_EQ(Strings(line, "announced").size(), 3u);
}

TEST(SpokenJson, TextsKeepDrawingOrderSkipWhatIsNotSeenAndStayValidJson) {
    engine::DrawList list;
    auto add = [&](engine::DrawItem::Kind kind, std::string text, float alpha) {
        engine::DrawItem item;
        item.kind = kind;
        item.text = std::move(text);
        item.color.a = alpha;
        list.items.push_back(item);
    };
    add(engine::DrawItem::Kind::Text, "say \"hi\"\\", 1.0f);
    // This item and the next two are each left out for a reason of their own: not a text, alpha 0,
    // an empty string.
    add(engine::DrawItem::Kind::Sprite, "not a text", 1.0f);
    add(engine::DrawItem::Kind::Text, "faded out", 0.0f);
    add(engine::DrawItem::Kind::Text, "", 1.0f);
    // The byte 0xFF never occurs in UTF-8, so it must come out as the replacement character
    // U+FFFD, the bytes EF BF BD expected below.
    add(engine::DrawItem::Kind::Text, std::string("broken \xff byte"), 1.0f);
    const nlohmann::json line = nlohmann::json::parse("{" + sawdust::TextsJson(list) + "}");
    EXPECT_EQ(Strings(line, "texts"), (std::vector<std::string>{"say \"hi\"\\", "broken \xef\xbf\xbd byte"}));
    // A null source still yields the key, with an empty array.
    EXPECT_EQ(sawdust::AnnouncedJson(nullptr), "\"announced\":[]");
}

} // namespace
