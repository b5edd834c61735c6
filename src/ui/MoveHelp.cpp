/*
 * Presses become questions to MoveAdvisor, and Update polls for the answer each frame because it
 * may take a while to come. Show clears whatever was up, settles the hint, then hands over to
 * ShowMove (glow and arrow) or Say (a line in the panel). The advisor's Serial ties payment and
 * warnings to one position, so asking again there costs nothing more. OnUndo only sets a count;
 * Update works it off through TakeUndos and holds back questions and answers until it reaches
 * zero.
 */
#include "ui/MoveHelp.h"

#include <cmath>
#include <string>

#include "engine/Render.h"
#include "engine/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flow/Facade.h"
#include "flow/GameManager.h"
#include "flow/LevelScene.h"
#include "infra/Strings.h"
#include "progress/PlayerData.h"
#include "services/Services.h"
#include "ui/ButtonEffect.h"
#include "ui/Gameplay.h"
#include "ui/GameplayButton.h"
#include "worm/UndoManager.h"
#include "worm/WormController.h"

using namespace engine;
using sawdust::rules::Command;

namespace {

MoveAdvisor* Advisor() { return MoveAdvisor::HasInstance() ? MoveAdvisor::Instance() : nullptr; }

// Without an UndoManager the length is 0, which TakeUndos reads as nothing left to take back.
size_t HistoryLength() { return UndoManager::HasInstance() ? UndoManager::Instance()->movementDatas.size() : 0; }

// The pad's icon points right unturned.
float ArrowDegrees(Command c) {
    switch (c) {
    case Command::Up: return 90.0f;
    case Command::Down: return -90.0f;
    case Command::Left: return 180.0f;
    default: return 0.0f;
    }
}

} // namespace

// A negative count picks the restart line rather than a number of undos. Show offers the undo
// button only for a count above zero.
std::string MoveHelp::NoWayBackCaption(int undos) {
    if (undos < 0) return Tr("movehelp.restart");
    return TrCount("movehelp.undo", undos);
}

std::string MoveHelp::StateJson() const {
    std::string glow = "null";
    if (screen && m_Glowing) {
        glow = m_Glowing == screen->btnUp     ? "\"btnUp\""
               : m_Glowing == screen->btnDown ? "\"btnDown\""
               : m_Glowing == screen->btnLeft ? "\"btnLeft\""
                                              : "\"btnRight\"";
    }
    // Quotes and backslashes get a backslash in front, so that a quote in the shown line does not
    // end the JSON string early.
    std::string says;
    if (panel && panel->ActiveInHierarchy() && text) {
        for (char c : text->text) {
            if (c == '"' || c == '\\') says += '\\';
            says += c;
        }
    }
    const MoveAdvisor* advisor = Advisor();
    return "{\"glow\":" + glow + ",\"arrow\":" + (m_ArrowShown ? "true" : "false") + ",\"says\":\"" + says +
           "\",\"searching\":" + (advisor && advisor->Busy() ? "true" : "false") + "}";
}

void MoveHelp::Start() {
    if (button) button->Callback.AddListener([this] { OnPress(); });
    if (undo) undo->Callback.AddListener([this] { OnUndo(); });
    if (panel) panel->SetActive(false);
    m_Arrow = GetWorld().CreateNode("NextMoveArrow");
    m_Arrow->AddComponent<SpriteRenderer>(Art("ui_icon_arrow"), LevelDrawOrder::kChips + 1);
    m_Arrow->SetLocalScale({kArrowSize, kArrowSize, 1.0f});
    m_Arrow->SetActive(false);
}

void MoveHelp::OnPress() {
    ::PlayerData* data = Facade::Data();
    GameManager* game = GameManager::HasInstance() ? GameManager::Instance() : nullptr;
    MoveAdvisor* advisor = Advisor();
    if (!data || !game || !advisor || game->win || game->creating) return;
    // A position already paid for passes even at zero hints, since Show will not charge for it
    // again.
    if (data->HintCount() <= 0 && advisor->Serial() != m_PaidAt) {
        // As the hint button: no hints left, the shop.
        Services::Haptics().PlayVibrationByType(VIBRATION_TYPE::WARNING);
        GetWorld().DelayedCall(kShopDelay, [this] { if (screen) screen->OnShop(); }).SetLink(this);
        return;
    }
    if (!advisor->Ask()) return; // the board is moving: a press then does nothing
    m_Asked = true;
    // The advisor may have the answer at once, and then the waiting line is skipped. Either way
    // m_Asked stays set and the next Update shows the result.
    if (!advisor->Answer()) Say(kThinking, false);
}

void MoveHelp::OnUndo() {
    if (m_OfferUndo <= 0) return;
    // The offer is moved into m_UndoLeft and zeroed, so a second press finds nothing to accept.
    // The undos themselves are taken in Update.
    m_UndoLeft = m_OfferUndo;
    m_OfferUndo = 0;
    Clear();
}

void MoveHelp::TakeUndos() {
    MoveAdvisor* advisor = Advisor();
    GameManager* game = GameManager::HasInstance() ? GameManager::Instance() : nullptr;
    // A win, an empty history or a lost manager drops the whole remaining count; otherwise Update
    // would keep returning early and no answer would be shown again.
    if (!screen || !advisor || (game && game->win) || HistoryLength() == 0) {
        m_UndoLeft = 0;
        return;
    }
    // One at a time, each once the board rests, as the undo button takes them.
    if (!advisor->AtRest() || screen->beingUndo) return;
    const size_t before = HistoryLength();
    screen->OnUndo();
    // Only an undo that really shortened the history counts. If OnUndo did nothing, the count
    // stays and a later frame tries again.
    if (HistoryLength() < before) --m_UndoLeft;
}

void MoveHelp::Show(const MoveAdvice& advice) {
    // Clearing first puts the pad's own colour back. ShowMove saves the current colour as
    // m_GlowWas, and would otherwise save the glow itself.
    Clear();
    switch (advice.kind) {
    case MoveAdvice::Kind::Move: {
        ::PlayerData* data = Facade::Data();
        const MoveAdvisor* advisor = Advisor();
        if (!data || !advisor) return;
        // Paid once a position: asking again before a move shows it again for nothing.
        if (advisor->Serial() != m_PaidAt) {
            // The count is read again here because it may have changed between the press and the
            // answer. With none left, nothing is shown and nothing is charged.
            if (data->HintCount() <= 0) return;
            data->SetHintCount(data->HintCount() - 1);
            if (screen) screen->SetHintCount(data->HintCount());
            // Marks this serial as paid. The initial UINT64_MAX stands for no position paid yet.
            m_PaidAt = advisor->Serial();
        }
        Services::Haptics().PlayVibrationByType(VIBRATION_TYPE::MEDIUM);
        ShowMove(advice.next);
        return;
    }
    case MoveAdvice::Kind::NoWayBack:
        m_OfferUndo = advice.undo;
        Say(NoWayBackCaption(advice.undo), advice.undo > 0);
        return;
    case MoveAdvice::Kind::TooDeep: Say(Tr(kTooDeep), false); return;
    case MoveAdvice::Kind::Won: return;
    }
}

void MoveHelp::ShowMove(Command c) {
    if (!screen) return;
    Gameplay_Button* pad = c == Command::Up     ? screen->btnUp
                           : c == Command::Down ? screen->btnDown
                           : c == Command::Left ? screen->btnLeft
                                                : screen->btnRight;
    if (pad) {
        if (Image* image = pad->GetComponent<Image>()) {
            m_Glowing = pad;
            m_GlowWas = image->color;
            image->color = kGlow;
        }
    }
    WormController* worm = WormController::HasInstance() ? WormController::Instance() : nullptr;
    if (m_Arrow && worm && worm->Head) {
        const Vec3 head = worm->Head->Position();
        const sawdust::rules::Cell step = sawdust::rules::Offset(c);
        // The arrow stands kArrowGap from the head along the step: with the head at (3, 2) and a
        // step of (1, 0) it lands at (3.85, 2).
        m_Arrow->SetPosition({head.x + kArrowGap * static_cast<float>(step.x), head.y + kArrowGap * static_cast<float>(step.y), 0.0f});
        m_Arrow->SetLocalRotation(ArrowDegrees(c));
        m_Arrow->SetActive(true);
        m_ArrowShown = true;
    }
    m_Showing = true;
    // The pulse starts at zero, where the cosine in Update is 1 and the colour is exactly kGlow.
    m_Pulse = 0.0f;
}

void MoveHelp::Say(const std::string& line, bool offerUndo) {
    if (text) text->text = line;
    if (undo) undo->GetNode().SetActive(offerUndo);
    if (panel) panel->SetActive(true);
    m_Showing = true;
}

// Takes down glow, arrow and panel but leaves m_Asked, m_UndoLeft and m_OfferUndo alone, so
// callers that end an offer must reset it themselves. It can be called with nothing shown, as
// OnDisable may do.
void MoveHelp::Clear() {
    if (m_Glowing) {
        if (Image* image = m_Glowing->GetComponent<Image>()) image->color = m_GlowWas;
        m_Glowing = nullptr;
    }
    if (m_Arrow && m_ArrowShown) m_Arrow->SetActive(false);
    m_ArrowShown = false;
    if (panel) panel->SetActive(false);
    m_Showing = false;
}

void MoveHelp::Update() {
    MoveAdvisor* advisor = Advisor();
    if (!advisor || !screen) return;
    // Locked and unlocked with the hint button.
    if (button && screen->btnHint && button->interactable != screen->btnHint->interactable) {
        if (screen->btnHint->interactable) {
            button->Interactable();
        } else {
            button->Uninteractable();
        }
    }
    // Returning here keeps a warning or an old answer from appearing at the positions passed
    // between two undos.
    if (m_UndoLeft > 0) {
        TakeUndos();
        return;
    }
    const MoveAdvice* answer = advisor->Answer();
    if (m_Asked) {
        if (answer) {
            m_Asked = false;
            Show(*answer);
        } else if (!advisor->Busy()) {
            m_Asked = false; // a move dropped the question
            Clear();
        }
    } else if (m_Showing && !answer) {
        Clear(); // the worm has moved: the answer was for where it stood
        m_OfferUndo = 0;
    }
    // The setting: every new position at rest is asked about, and only a lost one is told.
    const ::PlayerData* data = Facade::Data();
    if (data && data->NoWayBack() == 1 && !m_Asked && advisor->AtRest()) {
        // The serial is noted as the question goes out, so each new position is asked about once
        // and not on every frame. Later frames reach the branch below, which waits for the answer.
        // A position that can still be won ends there silently and costs no hint, because Show is
        // not called for it.
        if (advisor->Serial() != m_WarnedAt) {
            m_WarnedAt = advisor->Serial();
            advisor->Ask();
            m_Warned = true;
        } else if (m_Warned && answer) {
            m_Warned = false;
            if (answer->kind == MoveAdvice::Kind::NoWayBack) Show(*answer);
        }
    }
    if (m_Glowing) {
        m_Pulse += GetWorld().UnscaledDeltaTime();
        if (Image* image = m_Glowing->GetComponent<Image>()) {
            // t swings from 1 to 0 in kGlowPulse seconds and back in as many, a full cycle of 0.7
            // s. At t = 0 the colour is halfway from kGlow to white: green goes from 0.85 to
            // 0.925, blue from 0.3 to 0.65.
            const float t = 0.5f + 0.5f * std::cos(m_Pulse * 6.2831853f / kGlowPulse / 2.0f);
            image->color = Color{kGlow.r + (1.0f - kGlow.r) * (1.0f - t) * 0.5f, kGlow.g + (1.0f - kGlow.g) * (1.0f - t) * 0.5f,
                                 kGlow.b + (1.0f - kGlow.b) * (1.0f - t) * 0.5f, 1.0f};
        }
    }
}
