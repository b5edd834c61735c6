#pragma once
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The words the player sees, one table a language (assets/lang/CODE.json): a flat JSON object
// whose keys are dotted ids ("settings.title") and whose values are a text or, for a text
// with a count, an object of plural forms ({"one": "...", "other": "..."}). Placeholders are
// positional: {0}, {1}, ... are the arguments in order; in a counted text {0} is the count.
// English is the fallback of every other language, and the key itself the last resort.

// One language's table, as read.
class StringTable {
public:
    struct Entry {
        // The forms by name ("one", "other"); a plain text has only "other".
        std::map<std::string, std::string, std::less<>> forms;
        bool plural = false;
        const std::string& Form(std::string_view name) const;
    };

    // The table in `json` for language `code`; empty with `error` saying what is wrong when it
    // is not a flat object of texts and plural objects.
    static std::optional<StringTable> Parse(const std::string& code, const std::string& json, std::string& error);

    const std::string& Code() const { return m_Code; }
    const Entry* Find(std::string_view key) const;
    const std::map<std::string, Entry, std::less<>>& Entries() const { return m_Entries; }

private:
    std::string m_Code;
    std::map<std::string, Entry, std::less<>> m_Entries;
};

// The plural forms a language has and which of them a count takes. English and German share
// "one" (exactly 1) and "other"; a language with more forms adds its rule here.
const std::vector<std::string>& PluralFormsOf(std::string_view language);
std::string_view PluralFormFor(std::string_view language, long long count);

// A count's digits in `room`, without a new string (the view points into `room`). Counts are
// written as plain digits in both languages: they stay below the thousands where the two would
// group differently.
std::string_view Digits(long long value, char (&room)[24]);

// The placeholders a text uses ({0} {2} -> 0, 2), in order and without repeats.
std::vector<int> PlaceholdersOf(std::string_view text);

// The languages the game has, by code, with each one's name in itself ("Deutsch").
struct LanguageName {
    std::string_view code;
    std::string_view name;
};
const std::vector<LanguageName>& KnownLanguages();
bool IsKnownLanguage(std::string_view code);
// The game's language for a system locale ("de_DE.UTF-8", "de-AT", "en"): German for any
// German locale, otherwise English.
std::string_view LanguageForLocale(std::string_view locale);

// The tables a game shows its texts from: one per game context (Strings::Current()).
class Strings {
public:
    static Strings& Current();
    // English as built in (from assets/lang/en.json when the game was built).
    static const StringTable& BuiltInEnglish();

    // English alone, as built in.
    Strings();

    // English, and the chosen language over it (none: English alone).
    void Set(StringTable english, std::optional<StringTable> chosen = std::nullopt);
    const std::string& Language() const;
    // Counts up whenever the tables change, so that a screen can tell its texts are stale.
    unsigned Generation() const { return m_Generation; }

    // The plain text of `key`.
    const std::string& Text(std::string_view key) const;
    // The same, or null when no table has the key (logged once, as Text logs it).
    const std::string* Find(std::string_view key) const;
    // English's own text of `key`, without falling back or logging (null: English lacks it).
    const std::string* English(std::string_view key) const;
    // `key`'s text with its placeholders filled, appended to `out` (which keeps its room: no
    // new memory once it is large enough).
    void Append(std::string& out, std::string_view key, std::initializer_list<std::string_view> args = {}) const;
    // The counted text of `key` in the form `count` takes, {0} the count and {1}... the rest.
    void AppendCount(std::string& out, std::string_view key, long long count,
                     std::initializer_list<std::string_view> args = {}) const;
    std::string Format(std::string_view key, std::initializer_list<std::string_view> args = {}) const;
    std::string Count(std::string_view key, long long count, std::initializer_list<std::string_view> args = {}) const;

private:
    const StringTable::Entry* Lookup(std::string_view key) const;
    void Missing(std::string_view key) const;

    StringTable m_English;
    std::optional<StringTable> m_Chosen;
    unsigned m_Generation = 0;
    mutable std::set<std::string, std::less<>> m_Reported;
    mutable std::string m_KeyText; // the key itself, handed back when no table has it
};

// The text of en.json, compiled in by the build.
const char* BuiltInEnglishJson();

// Shorthands on the current game's tables.
inline const std::string& Tr(std::string_view key) { return Strings::Current().Text(key); }
inline std::string TrFormat(std::string_view key, std::initializer_list<std::string_view> args) {
    return Strings::Current().Format(key, args);
}
inline std::string TrCount(std::string_view key, long long count, std::initializer_list<std::string_view> args = {}) {
    return Strings::Current().Count(key, count, args);
}
