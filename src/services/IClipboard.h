#pragma once
#include <functional>
#include <string>

// The device's clipboard, and where a device has them (the browser), a file saved to its
// downloads and one picked by the player. Reads answer later (a browser asks the player or
// its permissions first): the callback runs once, with the text, or with nothing and a reason.
class IClipboard {
public:
    using TextReply = std::function<void(bool got, const std::string& textOrWhy)>;
    virtual ~IClipboard() = default;

    // False when the text could not be put there (the reason is logged).
    virtual bool SetText(const std::string& text) = 0;
    virtual void RequestText(TextReply reply) = 0;

    virtual bool HasFiles() const { return false; }
    virtual bool SaveFile(const std::string& /*name*/, const std::string& /*text*/) { return false; }
    virtual void OpenFile(TextReply reply) { reply(false, "this device has no files to open"); }
};

// The clipboard the game uses: the installed one (not owned), else one kept in memory for the
// run, so a headless script's Copy and Paste meet.
class Clipboard {
public:
    Clipboard() = delete;
    static IClipboard& Get();
    static void Install(IClipboard* clipboard);
};
