#include "services/IClipboard.h"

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

MemoryClipboard g_Memory;
IClipboard* g_Installed = nullptr;

// Between tests the clipboard is a fresh, empty one again.
[[maybe_unused]] const bool kRegistered = [] {
    SingletonRegistry::Register([] {
        g_Installed = nullptr;
        g_Memory.Clear();
    });
    return true;
}();

} // namespace

IClipboard& Clipboard::Get() { return g_Installed ? *g_Installed : g_Memory; }

void Clipboard::Install(IClipboard* clipboard) { g_Installed = clipboard; }
