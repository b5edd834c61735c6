/*
 * Turns JSON language tables into player texts and fills in their arguments. StringTable::Parse
 * stores a plain text as its "other" form, so plain and counted texts go through the same Form
 * call. Strings looks a key up in the chosen table, then in English; Append and AppendCount pass
 * the form found to Fill. The const lookups still write the set of reported keys, and Text also
 * writes its key buffer, so one Strings object must not be used from two threads at once.
 */
#include "infra/Strings.h"

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "infra/GameContext.h"

namespace {

// Form returns a reference, so its last resort must be a string that outlives the call.
const std::string& Empty() {
    static const std::string empty;
    return empty;
}

// Appends `text` with each {N} replaced by args[N]; a placeholder without its argument is
// left as written, so a table that asks for more than the code gives shows where.
void Fill(std::string& out, std::string_view text, const std::string_view* args, size_t count) {
    size_t from = 0;
    while (from < text.size()) {
        const size_t open = text.find('{', from);
        if (open == std::string_view::npos) break;
        size_t close = open + 1;
        int index = 0;
        // At most three digits are read, which keeps index at 999 or below and free of overflow.
        // In "{1234}" the scan stops at the 4, which is not a closing brace, so the text stays as
        // written.
        while (close < text.size() && text[close] >= '0' && text[close] <= '9' && close - open <= 3) {
            index = index * 10 + (text[close] - '0');
            ++close;
        }
        if (close == open + 1 || close >= text.size() || text[close] != '}' || static_cast<size_t>(index) >= count) {
            // Copies through the brace only and resumes right after it, because a real placeholder
            // may follow at once: "{{0}" with the argument 7 gives "{7".
            out.append(text.substr(from, open + 1 - from));
            from = open + 1;
            continue;
        }
        out.append(text.substr(from, open - from));
        // The argument goes straight to out and is not scanned itself, so an argument that
        // contains "{1}" appears literally.
        out.append(args[index]);
        from = close + 1;
    }
    out.append(text.substr(from));
}

} // namespace

// Fills room from its end backwards, since the lowest digit comes first. The longest 64-bit value
// takes 20 characters with its sign, and no terminator is written. The view is good only as long
// as room is.
std::string_view Digits(long long value, char (&room)[24]) {
    char* end = room + sizeof(room);
    char* p = end;
    const bool negative = value < 0;
    // Negating in unsigned arithmetic also works for the smallest long long, whose positive value
    // does not fit the signed type.
    unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    // The body runs once even for 0, which gives "0" and not an empty view.
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (negative) *--p = '-';
    return {p, static_cast<size_t>(end - p)};
}

const std::string& StringTable::Entry::Form(std::string_view name) const {
    auto it = forms.find(name);
    if (it != forms.end()) return it->second;
    it = forms.find("other");
    return it != forms.end() ? it->second : Empty();
}

std::optional<StringTable> StringTable::Parse(const std::string& code, const std::string& json, std::string& error) {
    // With false as the last argument, bad JSON gives a discarded value instead of an exception.
    const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded()) {
        error = "is not valid JSON";
        return std::nullopt;
    }
    if (!doc.is_object()) {
        error = "must be one JSON object of texts";
        return std::nullopt;
    }
    StringTable table;
    table.m_Code = code;
    for (const auto& [key, value] : doc.items()) {
        Entry entry;
        if (value.is_string()) {
            entry.forms.emplace("other", value.get<std::string>());
        } else if (value.is_object()) {
            entry.plural = true;
            for (const auto& [form, text] : value.items()) {
                if (!text.is_string()) {
                    error = key + ": the form " + form + " must be a text";
                    return std::nullopt;
                }
                entry.forms.emplace(form, text.get<std::string>());
            }
            // Form relies on this: a count whose own form is absent falls back to "other". An
            // empty object is rejected here too.
            if (!entry.forms.count("other")) {
                error = key + ": a counted text needs its \"other\" form";
                return std::nullopt;
            }
        } else {
            error = key + ": must be a text or an object of plural forms";
            return std::nullopt;
        }
        table.m_Entries.emplace(key, std::move(entry));
    }
    return table;
}

const StringTable::Entry* StringTable::Find(std::string_view key) const {
    auto it = m_Entries.find(key);
    return it == m_Entries.end() ? nullptr : &it->second;
}

const std::vector<std::string>& PluralFormsOf(std::string_view language) {
    // English and German: "one" for exactly 1, "other" for every other count.
    static const std::vector<std::string> oneOther = {"one", "other"};
    (void)language;
    return oneOther;
}

std::string_view PluralFormFor(std::string_view language, long long count) {
    (void)language; // every language the game has so far follows the one/other rule
    return count == 1 ? "one" : "other";
}

// Recognises placeholders by the same rule as Fill, so the two scans must change together. The set
// sorts and removes repeats: "{2} {0} {2}" gives 0, 2.
std::vector<int> PlaceholdersOf(std::string_view text) {
    std::set<int> seen;
    for (size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
        size_t close = open + 1;
        int index = 0;
        while (close < text.size() && text[close] >= '0' && text[close] <= '9' && close - open <= 3) {
            index = index * 10 + (text[close] - '0');
            ++close;
        }
        if (close > open + 1 && close < text.size() && text[close] == '}') seen.insert(index);
    }
    return {seen.begin(), seen.end()};
}

const std::vector<LanguageName>& KnownLanguages() {
    static const std::vector<LanguageName> languages = {{"en", "English"}, {"de", "Deutsch"}};
    return languages;
}

bool IsKnownLanguage(std::string_view code) {
    for (const LanguageName& l : KnownLanguages()) {
        if (l.code == code) return true;
    }
    return false;
}

std::string_view LanguageForLocale(std::string_view locale) {
    // The third character must be a separator, so "de-AT" gives "de" but "den" gives "en".
    if (locale.size() >= 2 && (locale[0] == 'd' || locale[0] == 'D') && (locale[1] == 'e' || locale[1] == 'E') &&
        (locale.size() == 2 || locale[2] == '_' || locale[2] == '-' || locale[2] == '.' || locale[2] == '@')) {
        return "de";
    }
    return "en";
}

Strings& Strings::Current() { return GameContext::Local<Strings>(); }

const StringTable& Strings::BuiltInEnglish() {
    static const StringTable english = [] {
        std::string error;
        std::optional<StringTable> table = StringTable::Parse("en", BuiltInEnglishJson(), error);
        if (!table) {
            // The build checks the table; this is only reached by a broken build.
            engine::Log::Error("strings: the built-in English table " + error);
            return StringTable{};
        }
        return std::move(*table);
    }();
    return english;
}

Strings::Strings() : m_English(BuiltInEnglish()) {}

// Replacing the tables ends the life of references and pointers got earlier from Text, Find or
// English; fetch them again after this. Clearing m_Reported lets a key still missing be logged
// once more.
void Strings::Set(StringTable english, std::optional<StringTable> chosen) {
    m_English = std::move(english);
    m_Chosen = std::move(chosen);
    m_Reported.clear();
    ++m_Generation;
}

const std::string& Strings::Language() const {
    static const std::string english = "en";
    return m_Chosen ? m_Chosen->Code() : english;
}

void Strings::Missing(std::string_view key) const {
    if (m_Reported.count(key)) return;
    m_Reported.emplace(key);
    engine::Log::Warning("strings: no text for " + std::string(key) + " in " + Language() +
                         (m_English.Find(key) ? "" : " nor in en"));
}

const StringTable::Entry* Strings::Lookup(std::string_view key) const {
    if (m_Chosen) {
        if (const StringTable::Entry* e = m_Chosen->Find(key)) return e;
    }
    const StringTable::Entry* e = m_English.Find(key);
    // A key found only in English is reported as well when a language is chosen, so gaps in a
    // translation show up in the log.
    if (!e || m_Chosen) Missing(key);
    return e;
}

const std::string& Strings::Text(std::string_view key) const {
    if (const StringTable::Entry* e = Lookup(key)) return e->Form("other");
    // One buffer serves all missing keys, so the next miss through Text overwrites what an earlier
    // reference shows.
    m_KeyText.assign(key);
    return m_KeyText;
}

const std::string* Strings::Find(std::string_view key) const {
    const StringTable::Entry* e = Lookup(key);
    return e ? &e->Form("other") : nullptr;
}

const std::string* Strings::English(std::string_view key) const {
    const StringTable::Entry* e = m_English.Find(key);
    return e ? &e->Form("other") : nullptr;
}

// Adds to what out already holds. The arguments must not view into out, because growing it can
// move its characters.
void Strings::Append(std::string& out, std::string_view key, std::initializer_list<std::string_view> args) const {
    const StringTable::Entry* e = Lookup(key);
    if (!e) {
        out.append(key);
        return;
    }
    Fill(out, e->Form("other"), args.begin(), args.size());
}

void Strings::AppendCount(std::string& out, std::string_view key, long long count,
                          std::initializer_list<std::string_view> args) const {
    const StringTable::Entry* e = Lookup(key);
    if (!e) {
        out.append(key);
        return;
    }
    char room[24];
    std::string_view all[8];
    size_t n = 0;
    all[n++] = Digits(count, room);
    for (std::string_view a : args) {
        // The count takes the first of eight slots, leaving seven for args. Further ones are
        // dropped, and their placeholders stay as written.
        if (n < std::size(all)) all[n++] = a;
    }
    // For count 1 and args {"Bob"}, the "one" form is filled with {0} as "1" and {1} as "Bob";
    // counts 0 and -1 take "other".
    Fill(out, e->Form(PluralFormFor(Language(), count)), all, n);
}

std::string Strings::Format(std::string_view key, std::initializer_list<std::string_view> args) const {
    std::string out;
    Append(out, key, args);
    return out;
}

std::string Strings::Count(std::string_view key, long long count, std::initializer_list<std::string_view> args) const {
    std::string out;
    AppendCount(out, key, count, args);
    return out;
}
