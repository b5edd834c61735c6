/*
 * Runs one panel in two modes, sending the player's progress out as a code or taking one in.
 * ShowExport and ShowImport fill the texts and end in Open, after which both buttons act by
 * m_Mode. Replies from the clipboard or a file come back through callbacks that carry the
 * generation they were asked under, and Take drops nothing into the game itself: it checks the
 * code, then leaves the import to the callback it gives the confirm screen.
 */
#include "ui/Transfer.h"

#include <utility>

#include "engine/World.h"
#include "engine/ui/Text.h"
#include "flow/Facade.h"
#include "infra/Strings.h"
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
        // The template's scale is kept before the panel is collapsed, because GrowPanel takes it
        // as the size to grow to. A screen already opened before Start is not collapsed.
        defaultPanelScale = panel->LocalScale();
        if (!IsOpen()) panel->SetLocalScale({0.0f, 0.0f, 0.0f});
    }
}

void pfb_Transfer::Open(Mode mode) {
    m_Mode = mode;
    // A reply asked for under generation 3 finds 4 here and is ignored, even if the screen was
    // reopened in the same mode.
    ++m_Generation;
    message->text.clear();
    btnSecond->GetNode().SetActive(Clipboard::Get().HasFiles());
    GrowPanel(panel, defaultPanelScale, kOpenTime);
}

namespace {
// The progress code's own reasons (which the command line prints as they are) in the player's
// language; any other reason is shown as given.
std::string CodeFault(const std::string& reason) {
    if (reason == progress_code::kEmpty) return Tr("transfer.empty");
    if (reason == progress_code::kNotACode) return Tr("transfer.notACode");
    if (reason == progress_code::kDamaged) return Tr("transfer.damaged");
    if (reason == progress_code::kNewer) return Tr("transfer.newer");
    return reason;
}
} // namespace

void pfb_Transfer::ShowExport() {
    const ::PlayerData* data = Facade::Data();
    // Without player data there is nothing to encode, so the screen does not open at all.
    if (!data) return;
    m_Code = progress_code::Encode(progress_code::Read(data->Store()));
    title->text = Tr("transfer.exportTitle");
    code->text = m_Code;
    firstLabel->text = Tr("transfer.copy");
    secondLabel->text = Tr("transfer.download");
    Open(Mode::Export);
}

void pfb_Transfer::ShowImport() {
    m_Code.clear();
    title->text = Tr("transfer.importTitle");
    code->text = Tr(Clipboard::Get().HasFiles() ? "transfer.howToFile" : "transfer.howTo");
    firstLabel->text = Tr("transfer.paste");
    secondLabel->text = Tr("transfer.fromFile");
    Open(Mode::Import);
}

void pfb_Transfer::OnFirst() {
    if (m_Mode == Mode::Export) {
        message->text = Tr(Clipboard::Get().SetText(m_Code) ? "transfer.copied" : "transfer.copyFailed");
    } else if (m_Mode == Mode::Import) {
        // The number is captured by value, so the callback compares the generation of the request
        // with the one current when the reply arrives.
        const unsigned asked = m_Generation;
        Clipboard::Get().RequestText([this, asked](bool got, const std::string& text) {
            if (asked == m_Generation) Take(got, text);
        });
    }
}

void pfb_Transfer::OnSecond() {
    // The button is hidden without file support, but OnSecond is public and can be called without
    // it.
    if (!Clipboard::Get().HasFiles()) return;
    if (m_Mode == Mode::Export) {
        message->text = Clipboard::Get().SaveFile(kFileName, m_Code + "\n") ? TrFormat("transfer.saved", {kFileName})
                                                                             : Tr("transfer.saveFailed");
    } else if (m_Mode == Mode::Import) {
        const unsigned asked = m_Generation;
        Clipboard::Get().OpenFile([this, asked](bool got, const std::string& text) {
            if (asked == m_Generation) Take(got, text);
        });
    }
}

void pfb_Transfer::Take(bool got, const std::string& text) {
    if (!got) {
        // When nothing was read, `text` is not a code but goes into the message as its detail.
        message->text = TrFormat("transfer.nothingRead", {text});
        return;
    }
    // This decoding only decides whether to ask the player; the import below is given the raw text
    // again, not this result.
    const progress_code::Decoded decoded = progress_code::Decode(text);
    if (!decoded.ok) {
        message->text = TrFormat("transfer.unchanged", {CodeFault(decoded.error)});
        return;
    }
    message->text.clear();
    UIManager* ui = UIManager::Instance();
    if (!ui || !ui->pfb_Confirm) return;
    // The question is answered later, when the reference to the reply's text may no longer be
    // valid, so the callback takes its own copy.
    const std::string code(text);
    ui->pfb_Confirm->Ask(Tr("confirm.replace.question"), Tr("confirm.replace.yes"), Tr("confirm.cancel"), [this, code] {
        ::PlayerData* data = Facade::Data();
        if (!data) return;
        // An empty string means success. Only then does m_OnImported run, so the screens below are
        // not refreshed after a failed import.
        const std::string error = progress_code::ImportIntoGame(*data, code);
        message->text = error.empty() ? Tr("transfer.imported") : TrFormat("transfer.unchanged", {CodeFault(error)});
        if (error.empty() && m_OnImported) m_OnImported();
    });
}

void pfb_Transfer::OnClose() {
    if (!IsOpen()) return;
    // The mode changes before the shrink starts, because ShrinkPanel asks IsOpen at its end: a
    // Show call in between makes it true again and the screen stays up.
    m_Mode = Mode::Closed;
    ++m_Generation;
    ShrinkPanel(panel, kCloseTime, [](const UIBehavior& s) { return static_cast<const pfb_Transfer&>(s).IsOpen(); });
}

void pfb_Transfer::ActiveNormalPopup(bool active) {
    // The hide at the end of OnClose's own shrink also lands here, but the mode is Closed by then,
    // so the generation is not bumped a second time.
    if (!active && IsOpen()) {
        m_Mode = Mode::Closed;
        ++m_Generation;
    }
    UIBehavior::ActiveNormalPopup(active);
}
