#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "infra/GameContext.h"
#include "infra/Strings.h"
#include "ui/Language.h"

namespace {

struct Choice {
    const char* name;
    const char* forced;  // --lang
    const char* system;  // the system's language
    std::optional<std::string> file; // what lang/de.json reads as (none: it cannot be read)
    const char* language; // what the game then speaks
    const char* error;    // what Apply says ("" : nothing)
};

class LanguageChoice : public ::testing::TestWithParam<Choice> {};

// Without a player's setting (no game here): --lang, then the system; a German table that
// cannot be used leaves the game in English with the reason, and nothing is read for English.
TEST_P(LanguageChoice, FollowsTheRunThenTheSystemAndFallsBackToEnglish) {
    const Choice& c = GetParam();
    GameContext context;
    const GameContext::Scope in(context);
    int reads = 0;
    auto read = [&](const std::string& path, size_t, std::string& why) -> std::optional<std::string> {
        ++reads;
        EXPECT_EQ(path, "lang/de.json");
        if (!c.file) why = "cannot be read: no such file";
        return c.file;
    };
    language::Install({read, "lang", c.forced, c.system});
    EXPECT_EQ(language::Apply(), c.error);
    EXPECT_EQ(Strings::Current().Language(), c.language);
    EXPECT_EQ(reads, std::string(c.forced) == "de" || (std::string(c.forced).empty() && std::string(c.system) == "de"));
    EXPECT_EQ(Tr("settings.word"), std::string(c.language) == "de" ? "Einstellungen" : "settings.word");
}

const std::string kGerman = R"({"settings.word": "Einstellungen"})";

INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageChoice,
    ::testing::Values(Choice{"run", "de", "en", kGerman, "de", ""}, Choice{"system", "", "de", kGerman, "de", ""},
                      Choice{"run over system", "en", "de", kGerman, "en", ""}, Choice{"none", "", "", kGerman, "en", ""},
                      Choice{"missing", "de", "", std::nullopt, "en", "lang/de.json: cannot be read: no such file"},
                      Choice{"broken", "", "de", std::string("{\"a\": "), "en", "lang/de.json: is not valid JSON"}),
    [](const ::testing::TestParamInfo<Choice>& info) {
        std::string name = info.param.name;
        for (char& ch : name) ch = ch == ' ' ? '_' : ch;
        return name;
    });

} // namespace
