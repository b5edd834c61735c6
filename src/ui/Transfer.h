#pragma once
#include <functional>
#include <string>

#include "engine/Math.h"
#include "ui/UIBehavior.h"

class ButtonEffect;
namespace engine {
class Text;
}

// Progress moved between devices, over the settings: "Export progress" shows the player's code
// with Copy (and, where the device has files, Download); "Import progress" takes a code from
// the clipboard (Paste) or a file, checks all of it, asks before it replaces anything, and says
// what became of it. Close or Escape leaves it.
class pfb_Transfer : public UIBehavior {
public:
    static constexpr float kOpenTime = 0.2f;
    static constexpr float kCloseTime = 0.15f;
    static constexpr const char* kFileName = "sawdust-progress.txt";

    ButtonEffect* btnFirst = nullptr;  // Copy, or Paste
    ButtonEffect* btnSecond = nullptr; // Download, or From a file (shown only where there are files)
    ButtonEffect* btnClose = nullptr;
    engine::Text* title = nullptr;
    engine::Text* code = nullptr;      // the code, or what to do
    engine::Text* message = nullptr;   // what became of the last press
    engine::Text* firstLabel = nullptr;
    engine::Text* secondLabel = nullptr;
    engine::Node* panel = nullptr;
    engine::Vec3 defaultPanelScale{1.0f, 1.0f, 1.0f};

    void ShowExport();
    void ShowImport();
    void OnFirst();
    void OnSecond();
    void OnClose();
    bool IsOpen() const { return m_Mode != Mode::Closed; }
    // Runs after a code was taken, so the screens under it show the new values.
    void SetOnImported(std::function<void()> done) { m_OnImported = std::move(done); }
    // Hidden from outside (every screen hidden on the way home) is a Close.
    void ActiveNormalPopup(bool active) override;

    static void Bind(pfb_Transfer& screen, engine::TemplateFields& fields);

protected:
    void Start() override;

private:
    enum class Mode { Closed, Export, Import };
    void Open(Mode mode);
    void Take(bool got, const std::string& text);

    Mode m_Mode = Mode::Closed;
    std::string m_Code;
    std::function<void()> m_OnImported;
    // Bumped on each open and close: a reply that comes after the screen moved on is dropped.
    unsigned m_Generation = 0;
};
