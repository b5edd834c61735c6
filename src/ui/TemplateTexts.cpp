#include "ui/TemplateTexts.h"

#include "engine/Scene.h"
#include "infra/GameContext.h"
#include "infra/Strings.h"

namespace template_texts {

namespace {

struct Kept {
    engine::Ref<engine::Text> text;
    std::string key;
    std::string shown; // what was last put there
};

struct Live {
    std::vector<Kept> texts;
};

void Walk(engine::Node& node, const std::string& name, std::vector<std::string>& path, Live& live) {
    for (engine::Text* text : node.GetComponents<engine::Text>()) {
        if (!IsLanguage(text->text)) continue;
        std::string key = KeyOf(name, path);
        const Strings& strings = Strings::Current();
        // A text the screen's own start already rewrote is the code's, not the template's.
        const std::string* english = strings.English(key);
        if (english && *english != text->text) continue;
        if (const std::string* shown = strings.Find(key)) text->text = *shown;
        live.texts.push_back(Kept{text, std::move(key), text->text});
    }
    for (engine::Node* child : node.Children()) {
        path.push_back(child->Name());
        Walk(*child, name, path, live);
        path.pop_back();
    }
}

} // namespace

bool IsLanguage(std::string_view text) {
    bool letter = false;
    for (char c : text) letter = letter || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter) return false;
    if (text.size() == 1) return false; // a letter key of the name pad
    if (text == "Aa") return false;     // the text-size icon
    if (text.size() >= 2 && text[0] == 'x') {
        bool digits = true;
        for (char c : text.substr(1)) digits = digits && c >= '0' && c <= '9';
        if (digits) return false; // "x3": how many, not a word
    }
    return true;
}

std::string KeyOf(const std::string& name, const std::vector<std::string>& path) {
    std::string key = name;
    for (const std::string& part : path) {
        key += '.';
        key += part;
    }
    return key;
}

void Localize(engine::Node& root, const std::string& name) {
    Live& live = GameContext::Local<Live>();
    // Trees come and go (list rows, ads): the gone ones' entries go with the next tree.
    std::erase_if(live.texts, [](const Kept& k) { return !k.text; });
    std::vector<std::string> path;
    Walk(root, name, path, live);
}

void Relocalize() {
    Live& live = GameContext::Local<Live>();
    std::erase_if(live.texts, [](const Kept& k) { return !k.text; });
    const Strings& strings = Strings::Current();
    for (Kept& k : live.texts) {
        engine::Text* text = k.text.Get();
        if (text->text != k.shown) continue;
        const std::string* now = strings.Find(k.key);
        if (!now) continue;
        text->text = *now;
        k.shown = *now;
    }
}

} // namespace template_texts
