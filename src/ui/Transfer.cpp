#include "ui/Transfer.h"

#include <utility>

#include "engine/World.h"
#include "engine/ui/Text.h"
#include "flow/Facade.h"
#include "progress/PlayerData.h"
#include "progress/ProgressCode.h"
#include "services/IClipboard.h"
#include "ui/ButtonEffect.h"
#include "ui/Confirm.h"
#include "ui/UIManager.h"

using namespace engine;

void pfb_Transfer::Bind(pfb_Transfer& s, TemplateFields& f) {
    s.BindControl(f, "btnFirst", s.btnFirst);
    s.BindControl(f, "btnSecond", s.btnSecond);
    s.BindControl(f, "btnClose", s.btnClose);
    s.BindControl(f, "title", s.title);
    s.BindControl(f, "code", s.code);
    s.BindControl(f, "message", s.message);
    s.BindControl(f, "firstLabel", s.firstLabel);
    s.BindControl(f, "secondLabel", s.secondLabel);
    s.BindNode(f, "panel", &s.panel);
}

void pfb_Transfer::Start() {
    btnFirst->Callback.AddListener([this] { OnFirst(); });
    btnSecond->Callback.AddListener([this] { OnSecond(); });
    btnClose->Callback.AddListener([this] { OnClose(); });
    if (panel) {
        defaultPanelScale = panel->LocalScale();
        if (!IsOpen()) panel->SetLocalScale({0.0f, 0.0f, 0.0f});
    }
}

void pfb_Transfer::Open(Mode mode) {
    m_Mode = mode;
    ++m_Generation;
    message->text.clear();
    btnSecond->GetNode().SetActive(Clipboard::Get().HasFiles());
    GrowPanel(panel, defaultPanelScale, kOpenTime);
}

void pfb_Transfer::ShowExport() {
    const ::PlayerData* data = Facade::Data();
    if (!data) return;
    m_Code = progress_code::Encode(progress_code::Read(data->Store()));
    title->text = "Export progress";
    code->text = m_Code;
    firstLabel->text = "Copy";
    secondLabel->text = "Download";
    Open(Mode::Export);
}

void pfb_Transfer::ShowImport() {
    m_Code.clear();
    title->text = "Import progress";
    code->text = Clipboard::Get().HasFiles()
                     ? "Copy the code from Export progress on the other device, then tap Paste, or open its file."
                     : "Copy the code from Export progress on the other device, then tap Paste.";
    firstLabel->text = "Paste";
    secondLabel->text = "From a file";
    Open(Mode::Import);
}

void pfb_Transfer::OnFirst() {
    if (m_Mode == Mode::Export) {
        message->text = Clipboard::Get().SetText(m_Code) ? "Copied. Paste it into Import progress on the other device."
                                                         : "The code could not be copied: write it down instead.";
    } else if (m_Mode == Mode::Import) {
        const unsigned asked = m_Generation;
        Clipboard::Get().RequestText([this, asked](bool got, const std::string& text) {
            if (asked == m_Generation) Take(got, text);
        });
    }
}

void pfb_Transfer::OnSecond() {
    if (!Clipboard::Get().HasFiles()) return;
    if (m_Mode == Mode::Export) {
        message->text = Clipboard::Get().SaveFile(kFileName, m_Code + "\n") ? std::string("Saved as ") + kFileName + "."
                                                                             : "The file could not be saved.";
    } else if (m_Mode == Mode::Import) {
        const unsigned asked = m_Generation;
        Clipboard::Get().OpenFile([this, asked](bool got, const std::string& text) {
            if (asked == m_Generation) Take(got, text);
        });
    }
}

void pfb_Transfer::Take(bool got, const std::string& text) {
    if (!got) {
        message->text = "Nothing was read: " + text + ".";
        return;
    }
    const progress_code::Decoded decoded = progress_code::Decode(text);
    if (!decoded.ok) {
        message->text = decoded.error + ". Nothing was changed.";
        return;
    }
    message->text.clear();
    UIManager* ui = UIManager::Instance();
    if (!ui || !ui->pfb_Confirm) return;
    const std::string code(text);
    ui->pfb_Confirm->Ask("Replace all progress with this code's?", "Replace", "Cancel", [this, code] {
        ::PlayerData* data = Facade::Data();
        if (!data) return;
        const std::string error = progress_code::ImportIntoGame(*data, code);
        message->text = error.empty() ? "Progress imported." : error + ". Nothing was changed.";
        if (error.empty() && m_OnImported) m_OnImported();
    });
}

void pfb_Transfer::OnClose() {
    if (!IsOpen()) return;
    m_Mode = Mode::Closed;
    ++m_Generation;
    ShrinkPanel(panel, kCloseTime, [](const UIBehavior& s) { return static_cast<const pfb_Transfer&>(s).IsOpen(); });
}

void pfb_Transfer::ActiveNormalPopup(bool active) {
    if (!active && IsOpen()) {
        m_Mode = Mode::Closed;
        ++m_Generation;
    }
    UIBehavior::ActiveNormalPopup(active);
}
