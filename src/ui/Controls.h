#pragma once
#include <array>
#include <string>

#include "engine/Math.h"
#include "ui/KeyMap.h"
#include "ui/UIBehavior.h"

class ButtonEffect;
namespace engine {
class Text;
}

// The controls page, opened from the accessibility page over it: each board action with its
// key slots. A tapped slot waits for a key and takes it (with the Ctrl and Shift held), unless
// another action has that key: then the message names that action and nothing changes. Escape
// while waiting cancels; "Reset to defaults" puts the usual keys back. Each change is stored
// at once in PlayerData, which the keyboard reads.
class pfb_Controls : public UIBehavior {
public:
    static constexpr float kOpenTime = 0.3f;
    static constexpr float kCloseTime = 0.15f;

    ButtonEffect* btnBack = nullptr;
    ButtonEffect* btnDefaults = nullptr;
    engine::Text* message = nullptr;
    engine::Node* panel = nullptr;
    // slots[action][slot], named "slotUp0" ... "slotHint3" in the template.
    std::array<std::array<ButtonEffect*, KeyMap::kSlots>, KeyMap::kActionCount> slots{};

    void OnOpen();
    void OnBack();
    // While the page shows, the accessibility panel under it is hidden, as that one hides the
    // settings' panel.
    void ActiveNormalPopup(bool active) override;
    // Escape: cancels a wait for a key, else closes the page.
    void OnEscape();
    void OnSlot(KeyMap::Action action, int slot);
    void OnDefaults();
    bool Waiting() const { return m_Waiting >= 0; }
    // Shows what is stored (after a progress reset, the usual keys).
    void ShowStored();

    static void Bind(pfb_Controls& screen, engine::TemplateFields& fields);

protected:
    void Start() override;
    void Update() override;

private:
    void Show();
    // One column of actions upright; sideways, where a design unit is small, two columns so
    // the slots stay large enough for a finger.
    void Arrange();
    uint32_t m_Generation = ~0u;
    void Store();
    KeyMap m_Map = KeyMap::Defaults();
    int m_Waiting = -1; // action * kSlots + slot waiting for a key, or -1
    uint64_t m_WaitFrame = 0; // the frame the wait began in
    engine::Vec3 m_Scale{1.0f, 1.0f, 1.0f};
};
