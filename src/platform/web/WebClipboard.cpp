// The page's clipboard and files for the progress code: navigator.clipboard where the browser
// lets the page use it (else a prompt to paste into), a download for Download and a file
// picker for "From a file". The browser answers reads later; each waits here by its number.
#include <emscripten.h>

#include <map>
#include <string>
#include <utility>

#include "services/IClipboard.h"

namespace {

EM_JS(int, sawdust_clip_write, (const char* text), { return Module.sawdustClipboard.write(UTF8ToString(text)) ? 1 : 0; });
EM_JS(void, sawdust_clip_read, (int id), { Module.sawdustClipboard.read(id); });
EM_JS(int, sawdust_file_save, (const char* name, const char* text),
      { return Module.sawdustClipboard.save(UTF8ToString(name), UTF8ToString(text)) ? 1 : 0; });
EM_JS(void, sawdust_file_open, (int id), { Module.sawdustClipboard.open(id); });

std::map<int, IClipboard::TextReply> g_Waiting;
int g_Next = 1;

int Wait(IClipboard::TextReply reply) {
    const int id = g_Next++;
    g_Waiting.emplace(id, std::move(reply));
    return id;
}

class Page final : public IClipboard {
public:
    bool SetText(const std::string& text) override { return sawdust_clip_write(text.c_str()) != 0; }
    void RequestText(TextReply reply) override { sawdust_clip_read(Wait(std::move(reply))); }
    bool HasFiles() const override { return true; }
    bool SaveFile(const std::string& name, const std::string& text) override {
        return sawdust_file_save(name.c_str(), text.c_str()) != 0;
    }
    void OpenFile(TextReply reply) override { sawdust_file_open(Wait(std::move(reply))); }
};

Page g_Page;

} // namespace

extern "C" {

// The page's answer to read number `id`: the text, or with got 0 why there is none.
EMSCRIPTEN_KEEPALIVE void sawdust_clipboard_reply(int id, int got, const char* text) {
    const auto it = g_Waiting.find(id);
    if (it == g_Waiting.end()) return;
    IClipboard::TextReply reply = std::move(it->second);
    g_Waiting.erase(it);
    if (reply) reply(got != 0, text ? text : "");
}

} // extern "C"

void InstallPageClipboard() { Clipboard::Install(&g_Page); }
