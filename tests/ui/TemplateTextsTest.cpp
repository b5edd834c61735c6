/*
 * Holds the words in the screen templates to the English language table, and pins down which
 * strings count as words. Walk collects the language texts of one template, each with a key built
 * from the file's stem and the node names leading down to it, and the first test looks those keys
 * up in en.json. The check runs one way: a table line that no template uses goes unnoticed.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ui/TemplateTexts.h"

namespace {

// A file that cannot be opened gives empty text, which parse rejects by throwing, so the test
// fails.
nlohmann::json Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str());
}

struct Found {
    std::string key;
    std::string text;
};

// The path leaves out the root's own name and is the same again on return, since each push is
// matched by a pop.
void Walk(const nlohmann::json& node, const std::string& name, std::vector<std::string>& path, std::vector<Found>& out) {
    for (const auto& c : node.value("components", nlohmann::json::array())) {
        if (c.value("type", "") != "Text") continue;
        const std::string text = c.value("text", "");
        if (template_texts::IsLanguage(text)) out.push_back({template_texts::KeyOf(name, path), text});
    }
    for (const auto& child : node.value("children", nlohmann::json::array())) {
        path.push_back(child.at("name").get<std::string>());
        Walk(child, name, path, out);
        path.pop_back();
    }
}

// Every word a template writes has its line in the English table, saying exactly the same,
// so a new text or a renamed node cannot reach the screen in English alone.
TEST(TemplateTexts, EveryTemplateTextHasItsKeyAndEnglishSaysItAsTheTemplateDoes) {
    const nlohmann::json en = Read(std::string(SAWDUST_ASSET_DIR) + "/lang/en.json");
    int texts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(SAWDUST_ASSET_DIR) + "/screens")) {
        if (entry.path().extension() != ".json") continue;
        std::vector<std::string> path;
        std::vector<Found> found;
        Walk(Read(entry.path().string()), entry.path().stem().string(), path, found);
        for (const Found& f : found) {
            ++texts;
            // Stops at a missing key because at() below would throw on it; differing words only
            // fail and the loop goes on.
            ASSERT_TRUE(en.contains(f.key)) << f.key << " (\"" << f.text << "\") is not in en.json";
            EXPECT_EQ(en.at(f.key), f.text) << f.key;
        }
    }
    // Keeps the test from passing when hardly anything was compared.
    EXPECT_GT(texts, 50);
}

TEST(TemplateTexts, OnlyWordsAreLanguage) {
    const std::vector<std::pair<const char*, bool>> cases = {
        {"Settings", true}, {"Moves 0", true}, {"Ad", true}, {"OK", true},
        {"0", false},       {"0/100", false},  {"-", false}, {"<", false}, {"A", false}, {"Aa", false},
        {"x3", false},      {"", false},       {"x", false},
    };
    for (const auto& [text, language] : cases) EXPECT_EQ(template_texts::IsLanguage(text), language) << text;
}

} // namespace
