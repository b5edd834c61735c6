#include "services/IClipboard.h"

#include "infra/GameContext.h"
#include "infra/MonoSingleton.h"

namespace {

class MemoryClipboard final : public IClipboard {
public:
    bool SetText(const std::string& text) override {
        m_Text = text;
        m_Set = true;
        return true;
    }
    void RequestText(TextReply reply) override {
        if (m_Set) {
            reply(true, m_Text);
        } else {
            reply(false, "the clipboard is empty");
        }
    }
    void Clear() {
        m_Text.clear();
        m_Set = false;
    }

private:
    std::string m_Text;
    bool m_Set = false;
};

// Each game has its own: two games in one process never read each other's copies.
struct Slot {
    MemoryClipboard memory;
    IClipboard* installed = nullptr;
};

Slot& ThisGame() {
    Slot& slot = GameContext::Local<Slot>();
    // Between tests the clipboard is a fresh, empty one again.
    static const bool registered = [] {
        SingletonRegistry::Register([] {
            Slot& s = GameContext::Local<Slot>();
            s.installed = nullptr;
            s.memory.Clear();
        });
        return true;
    }();
    (void)registered;
    return slot;
}

} // namespace

IClipboard& Clipboard::Get() {
    Slot& slot = ThisGame();
    return slot.installed ? *slot.installed : slot.memory;
}

void Clipboard::Install(IClipboard* clipboard) { ThisGame().installed = clipboard; }
