#include "ui/Language.h"

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Text.h"
#include "flow/Facade.h"
#include "infra/GameContext.h"
#include "infra/Strings.h"
#include "progress/PlayerData.h"
#include "ui/Gameplay.h"
#include "ui/TemplateTexts.h"
#include "ui/UIManager.h"

namespace language {

namespace {

// A table is a few kilobytes; anything near this is not one.
constexpr size_t kMaxTableBytes = 1 << 20;

std::optional<StringTable> Read(const Source& source, const std::string& code, std::string& error) {
    const std::string path = source.directory + "/" + code + ".json";
    if (!source.read) {
        error = path + ": nothing to read it with";
        return std::nullopt;
    }
    std::string why;
    const std::optional<std::string> text = source.read(path, kMaxTableBytes, why);
    if (!text) {
        error = path + ": " + why;
        return std::nullopt;
    }
    std::optional<StringTable> table = StringTable::Parse(code, *text, why);
    if (!table) error = path + ": " + why;
    return table;
}

} // namespace

void Install(Source source) { GameContext::Local<Source>() = std::move(source); }

std::string Wanted() {
    const Source& source = GameContext::Local<Source>();
    if (!source.forced.empty()) return source.forced;
    // Asked before the game exists too (a table's own test): no facade is made for it.
    const ::PlayerData* data = Facade::HasInstance() ? Facade::Data() : nullptr;
    if (data && IsKnownLanguage(data->Language())) return data->Language();
    if (IsKnownLanguage(source.system)) return source.system;
    return "en";
}

std::string Apply() {
    const Source& source = GameContext::Local<Source>();
    const std::string code = Wanted();
    std::string error;
    std::optional<StringTable> chosen;
    if (code != "en") chosen = Read(source, code, error);
    // A table that cannot be read leaves the game in English, which is built in: it still
    // starts, and the row can choose again.
    // English is built in; only another language is read from its table.
    Strings::Current().Set(Strings::BuiltInEnglish(), std::move(chosen));
    template_texts::Relocalize();
    return error;
}

std::string Choose(const std::string& code) {
    if (!IsKnownLanguage(code)) return "no language " + code;
    if (::PlayerData* data = Facade::HasInstance() ? Facade::Data() : nullptr) data->SetLanguage(code);
    GameContext::Local<Source>().forced.clear();
    const std::string error = Apply();
    if (!error.empty()) {
        engine::Log::Error("language: " + error);
        return error;
    }
    // What the code wrote and shows now: the move counter, the daily card (the rest is written
    // anew as its screen next opens).
    if (UIManager* ui = UIManager::HasInstance() ? UIManager::Instance() : nullptr; ui && ui->pfb_Gameplay) {
        ui->pfb_Gameplay->RefreshHistory();
    }
    return {};
}

void ShowName(engine::Node& control) {
    engine::Text* label = control.GetComponentInChildren<engine::Text>(true);
    if (!label) return;
    // Each language is named in itself, the same in every table, so that a player who cannot
    // read the current one still finds their own.
    const std::string& now = Strings::Current().Language();
    for (const LanguageName& l : KnownLanguages()) {
        if (l.code == now) label->text = std::string(l.name);
    }
}

std::string Next() {
    const std::vector<LanguageName>& all = KnownLanguages();
    const std::string& now = Strings::Current().Language();
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].code == now) return std::string(all[(i + 1) % all.size()].code);
    }
    return std::string(all.front().code);
}

} // namespace language
