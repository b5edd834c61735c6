#pragma once
// The letter pad that names a level without a keyboard: A-Z, 0-9, '-', space, Delete and Done,
// over the editor. Each key is one edit of the name, as a typed key is; Done (or Escape) closes
// it. The keys are laid out to the window: seven across upright, fourteen on its side, so that
// each stays a finger's size.
#include <array>
#include <string>
#include <string_view>

#include "ui/UIBehavior.h"

class ButtonEffect;
namespace engine {
class Text;
}

class pfb_NamePad : public UIBehavior {
public:
    // The keys in their order on the pad, by template field ("key" + name) and what each types;
    // Delete and Done type nothing.
    struct KeyDef {
        std::string_view field;
        char types;
        int cells; // how many places of the grid it takes
    };
    static constexpr int kKeyCount = 40;
    static const std::array<KeyDef, kKeyCount>& Keys();

    engine::Text* nameText = nullptr;
    engine::Node* panel = nullptr;
    engine::Node* keys = nullptr;
    std::array<ButtonEffect*, kKeyCount> buttons{};

    // Opens over the editor with the draft's name.
    void Open();
    void OnKey(int index);
    void OnDone();
    bool IsOpen() const { return m_Open; }
    void ActiveNormalPopup(bool active) override;

    // The name after a key: a name starts with a capital and goes on in small letters, takes no
    // leading or doubled space, and stops at the longest a level code carries.
    static std::string Typed(const std::string& name, char c);

    static void Bind(pfb_NamePad& screen, engine::TemplateFields& fields);

protected:
    void Start() override;
    void Update() override;

private:
    void Place();
    void Show();
    uint32_t m_Generation = ~0u;
    bool m_Open = false;
};
