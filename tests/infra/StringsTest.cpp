/*
 * Checks how texts are parsed, chosen for a language, filled in and appended. The earlier tests
 * feed small inline tables through StringTable::Parse into the Strings of a GameContext, so
 * lookups there don't depend on the wording of the shipped files. Tr and Strings::Current both
 * resolve through the context entered on the thread, so a scope has to be open before a table is
 * set or read. The last test reads the shipped JSON files from the asset directory and holds each
 * known language against English.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "infra/GameContext.h"
#include "infra/Strings.h"

namespace {

// A parse failure is recorded without stopping the test: the caller then goes on with an empty
// table, and the parser's reason is in the failure output.
StringTable Table(const std::string& code, const std::string& json) {
    std::string error;
    std::optional<StringTable> table = StringTable::Parse(code, json, error);
    EXPECT_TRUE(table) << error;
    return table ? std::move(*table) : StringTable{};
}

// In a counted text {0} is the count, so the caller's own arguments start at {1}, as in "ate". A
// form may leave out the number altogether.
const char* kEnglish = R"({
 "plain": "Settings",
 "moves": "Moves {0}",
 "two": "{1} of {0}",
 "hints": {"one": "You have {0} hint", "other": "You have {0} hints"},
 "ate": {"one": "ate wood", "other": "ate {1} pieces of wood"},
 "onlyEnglish": "Only here"
})";
// Has no "onlyEnglish", which the fallback cases rely on.
const char* kGerman = R"({
 "plain": "Einstellungen",
 "moves": "Züge {0}",
 "two": "{0}: {1}",
 "hints": {"one": "Du hast {0} Tipp", "other": "Du hast {0} Tipps"},
 "ate": {"one": "Holz gefressen", "other": "{1} Stücke Holz gefressen"}
})";

struct Lookup {
    const char* language; // "en" alone, or "de" over it
    const char* key;
    long long count;      // < 0: not a counted text
    std::vector<std::string> args;
    const char* expected;
};

class StringsLookup : public ::testing::TestWithParam<Lookup> {};

// The cases pass at most two arguments for a plain text and one for a counted text; further ones
// would be dropped here without a failure.
TEST_P(StringsLookup, GivesTheTextOfItsLanguageFilledIn) {
    const Lookup& c = GetParam();
    GameContext context;
    const GameContext::Scope in(context);
    Strings& s = Strings::Current();
    // With two tables the first is the fallback and the second the language in use.
    if (std::string(c.language) == "de") s.Set(Table("en", kEnglish), Table("de", kGerman));
    else s.Set(Table("en", kEnglish));
    // The views point into the parameter's own strings, which outlive the calls below.
    std::vector<std::string_view> views(c.args.begin(), c.args.end());
    // The bracket stands for text already in the buffer; a call that overwrote instead of
    // appending would lose it and fail the comparison.
    std::string out = "[";
    // Appended after what is there, as the announcer builds its sentences.
    if (c.count < 0) {
        if (views.empty()) out += s.Text(c.key);
        else if (views.size() == 1) s.Append(out, c.key, {views[0]});
        else s.Append(out, c.key, {views[0], views[1]});
    } else {
        // The count picks the form and the argument lands in {1}: "ate" with 3 and "drei" takes
        // the German "other" form and gives "drei Stücke Holz gefressen".
        if (views.empty()) s.AppendCount(out, c.key, c.count);
        else s.AppendCount(out, c.key, c.count, {views[0]});
    }
    EXPECT_EQ(out, std::string("[") + c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StringsLookup,
    ::testing::Values(Lookup{"en", "plain", -1, {}, "Settings"}, Lookup{"de", "plain", -1, {}, "Einstellungen"},
                      Lookup{"en", "moves", -1, {"7"}, "Moves 7"}, Lookup{"de", "moves", -1, {"7"}, "Züge 7"},
                      // Placeholders in the order the language puts them.
                      Lookup{"en", "two", -1, {"3", "Level"}, "Level of 3"},
                      Lookup{"de", "two", -1, {"3", "Level"}, "3: Level"},
                      // A placeholder the code gives nothing for stays as written.
                      Lookup{"en", "two", -1, {"3"}, "{1} of 3"},
                      Lookup{"en", "hints", 1, {}, "You have 1 hint"}, Lookup{"en", "hints", 0, {}, "You have 0 hints"},
                      Lookup{"en", "hints", 2, {}, "You have 2 hints"}, Lookup{"de", "hints", 1, {}, "Du hast 1 Tipp"},
                      Lookup{"de", "hints", 12, {}, "Du hast 12 Tipps"},
                      Lookup{"en", "ate", 1, {"one"}, "ate wood"}, Lookup{"de", "ate", 3, {"drei"}, "drei Stücke Holz gefressen"},
                      // Missing in German: English; missing everywhere: the key itself.
                      Lookup{"de", "onlyEnglish", -1, {}, "Only here"}, Lookup{"de", "nowhere", -1, {}, "nowhere"},
                      Lookup{"de", "nowhere", 2, {}, "nowhere"}, Lookup{"en", "nowhere", -1, {"1"}, "nowhere"}));

TEST(Strings, AMissingKeyIsLoggedOnceAndNamesTheLanguage) {
    GameContext context;
    const GameContext::Scope in(context);
    // The lookup cases above ask for the same missing German keys, so lines they logged could
    // otherwise be counted here.
    engine::Log::Clear();
    Strings::Current().Set(Table("en", kEnglish), Table("de", kGerman));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Tr("onlyEnglish"), "Only here");
        EXPECT_EQ(Tr("nowhere"), "nowhere");
    }
    EXPECT_EQ(engine::Log::Count("strings: no text for onlyEnglish in de"), 1);
    EXPECT_EQ(engine::Log::Count("strings: no text for nowhere in de nor in en"), 1);
    // Find tells a missing text apart by null, where Tr hands back the key.
    EXPECT_EQ(Strings::Current().Find("nowhere"), nullptr);
}

TEST(Strings, EachGameHasItsOwnLanguageAndEnglishIsBuiltIn) {
    GameContext english, german;
    {
        const GameContext::Scope in(german);
        // The built-in English is the fallback here because kEnglish has no "gameplay.moves",
        // which is looked up below.
        Strings::Current().Set(Strings::BuiltInEnglish(), Table("de", kGerman));
    }
    // Nothing is set in this context, so what it answers is the default.
    const GameContext::Scope in(english);
    EXPECT_EQ(Strings::Current().Language(), "en");
    EXPECT_EQ(Tr("gameplay.moves"), "Moves {0}"); // from assets/lang/en.json, compiled in
    {
        const GameContext::Scope inGerman(german);
        EXPECT_EQ(Strings::Current().Language(), "de");
        EXPECT_EQ(Tr("plain"), "Einstellungen");
        EXPECT_EQ(Tr("gameplay.moves"), "Moves {0}"); // not in this small table: English
    }
}

TEST(Strings, ATableThatIsNotFlatTextsIsRefusedWithItsReason) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"[1, 2]", "must be one JSON object of texts"},
        {"{\"a\": 3}", "a: must be a text or an object of plural forms"},
        {"{\"a\": {\"one\": \"x\"}}", "a: a counted text needs its \"other\" form"},
        {"{\"a\": {\"one\": 1, \"other\": \"x\"}}", "a: the form one must be a text"},
        {"{\"a\": ", "is not valid JSON"},
    };
    for (const auto& [json, reason] : cases) {
        // Fresh for each case, so a reason left by the previous one can't satisfy the comparison.
        std::string error;
        EXPECT_FALSE(StringTable::Parse("xx", json, error)) << json;
        EXPECT_EQ(error, reason) << json;
    }
}

// "dev" starts with the same letters and "nl_DE" only names the region, so neither a prefix match
// nor a search for "de" would do.
TEST(Strings, TheSystemsLocaleIsGermanOnlyForGerman) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"de", "de"},    {"de_DE.UTF-8", "de"}, {"de-AT", "de"}, {"DE", "de"}, {"de@euro", "de"},
        {"en_GB", "en"}, {"fr", "en"},          {"", "en"},      {"C", "en"},  {"dev", "en"}, {"nl_DE", "en"},
    };
    for (const auto& [locale, language] : cases) EXPECT_EQ(LanguageForLocale(locale), language) << locale;
}

// The shipped tables: every language has exactly English's keys, the same placeholders for
// each, and a counted text has the forms its language's rule picks from.
nlohmann::json ReadTable(const std::string& code) {
    // A file that can't be opened yields empty text, on which parse throws, so the test fails
    // rather than comparing nothing.
    std::ifstream in(std::string(SAWDUST_ASSET_DIR) + "/lang/" + code + ".json");
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str());
}

// Collects the numbers over all plural forms, sorted and without repeats. Order and single forms
// therefore don't matter: "{1} of {0}" and "{0}: {1}" both give 0 and 1, and a "one" form may omit
// the number if "other" has it.
std::vector<int> Placeholders(const nlohmann::json& value) {
    std::set<int> all;
    if (value.is_string()) {
        for (int p : PlaceholdersOf(value.get<std::string>())) all.insert(p);
    } else {
        for (const auto& [form, text] : value.items()) {
            for (int p : PlaceholdersOf(text.get<std::string>())) all.insert(p);
        }
    }
    return {all.begin(), all.end()};
}

TEST(StringTables, EveryLanguageHasEnglishsKeysPlaceholdersAndItsPluralForms) {
    const nlohmann::json en = ReadTable("en");
    ASSERT_TRUE(en.is_object());
    for (const LanguageName& language : KnownLanguages()) {
        const std::string code(language.code);
        SCOPED_TRACE(code);
        const nlohmann::json table = ReadTable(code);
        std::string error;
        ASSERT_TRUE(StringTable::Parse(code, table.dump(), error)) << error;
        for (const auto& [key, value] : en.items()) {
            // Stops the test here, since the lookup by key below needs the key to exist.
            ASSERT_TRUE(table.contains(key)) << key << " is missing";
            const nlohmann::json& mine = table.at(key);
            EXPECT_EQ(mine.is_object(), value.is_object()) << key << ": counted in one table, not in the other";
            EXPECT_EQ(Placeholders(mine), Placeholders(value)) << key;
            if (mine.is_object()) {
                std::vector<std::string> forms;
                for (const auto& [form, text] : mine.items()) forms.push_back(form);
                // The JSON object iterates its keys in sorted order, so the wanted forms are
                // sorted to match.
                std::vector<std::string> wanted = PluralFormsOf(code);
                std::sort(wanted.begin(), wanted.end());
                EXPECT_EQ(forms, wanted) << key;
                // The form chosen for a number must be in the table too; 21 is there for rules
                // that go by the last digit.
                for (long long n : {0, 1, 2, 5, 21}) {
                    EXPECT_TRUE(mine.contains(std::string(PluralFormFor(code, n)))) << key << " for " << n;
                }
            }
        }
        // The other direction: a key left behind after its removal from English, or a misspelled
        // one, shows up here.
        for (const auto& [key, value] : table.items()) EXPECT_TRUE(en.contains(key)) << key << " is not in en.json";
    }
}

} // namespace
