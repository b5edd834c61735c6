/*
 * Reads the player's stored levels into three parallel vectors and shows them a page at a time.
 * Reload rebuilds the vectors and Fill draws the current page from them; a cell finds its level at
 * m_Page * kPerPage + cell. Playing takes two steps: OnPlay starts a proof and notes the level in
 * m_Pending, then Update advances the proof and starts the level once it is found solvable.
 * Deleting goes by the level's place in the store, which can differ from its index here.
 */
#include "ui/MyLevelsList.h"

#include <algorithm>

#include "board/LevelCode.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/ui/Text.h"
#include "flow/Facade.h"
#include "infra/Strings.h"
#include "progress/MyLevels.h"
#include "progress/PlayerData.h"
#include "ui/ButtonEffect.h"
#include "ui/Confirm.h"
#include "ui/Decor.h"
#include "ui/EditorPlay.h"
#include "ui/UIManager.h"

using namespace engine;

void pfb_MyLevels::Bind(pfb_MyLevels& s, TemplateFields& f) {
    for (int i = 0; i < kPerPage; ++i) {
        // Template fields are numbered from zero, so the four cells bind cell0 to cell3, play0 to
        // play3 and so on.
        const std::string n = std::to_string(i);
        Cell& c = s.cells[static_cast<size_t>(i)];
        s.BindNode(f, "cell" + n, &c.root);
        s.BindControl(f, "play" + n, c.play);
        RequiredRef(f, "thumbnail" + n, c.thumbnail);
        RequiredRef(f, "name" + n, c.name);
        s.BindNode(f, "apple" + n, &c.apple);
        s.BindControl(f, "delete" + n, c.remove);
    }
    s.BindControl(f, "btnPrev", s.btnPrev);
    s.BindControl(f, "btnNext", s.btnNext);
    s.BindControl(f, "pageText", s.pageText);
    s.BindControl(f, "emptyText", s.emptyText);
}

void pfb_MyLevels::Start() {
    for (int i = 0; i < kPerPage; ++i) {
        Cell& c = cells[static_cast<size_t>(i)];
        // The cell number is captured by value and the page is added at the press, so the
        // listeners stay right as pages turn.
        c.play->Callback.AddListener([this, i] { OnPlay(i); });
        c.remove->Callback.AddListener([this, i] { OnDelete(i); });
    }
    btnPrev->Callback.AddListener([this] { OnPage(-1); });
    btnNext->Callback.AddListener([this] { OnPage(1); });
    Fill();
}

void pfb_MyLevels::Show(bool show) {
    if (show) Reload();
    ActiveNormalPopup(show);
}

void pfb_MyLevels::Reload() {
    m_Levels.clear();
    m_Places.clear();
    m_Won.clear();
    if (::PlayerData* data = Facade::Data()) {
        const MyLevels kept(data->Store());
        for (size_t i = 0; i < kept.Codes().size(); ++i) {
            // Read, not proven: each was proven when it was kept, and the proof is made again
            // when the level is played.
            LevelLoad load = sawdust::ReadLevelCode(kept.Codes()[i]);
            if (!load) {
                Log::Warning("My levels: level " + std::to_string(i + 1) + " is left out: " + load.error);
                continue;
            }
            // The three vectors grow together, and only for a code that was read, so one index
            // serves them all. If the store's second code is unreadable, its third level gets
            // index 1 here but keeps place 2.
            m_Levels.push_back(std::move(*load.level));
            m_Places.push_back(static_cast<int>(i));
            m_Won.push_back(kept.Won(i));
        }
    }
    // Deleting can remove the page being shown: with five levels, losing the one on the second
    // page leaves one page, and m_Page falls from 1 to 0.
    m_Page = std::clamp(m_Page, 0, Pages() - 1);
    Fill();
}

// Rounds up, so five levels give (5 + 3) / 4 = 2 pages. An empty list still counts as one page,
// which keeps the upper bound of the clamps at 0 or more.
int pfb_MyLevels::Pages() const { return std::max<int>(1, (static_cast<int>(m_Levels.size()) + kPerPage - 1) / kPerPage); }

void pfb_MyLevels::Fill() {
    for (int i = 0; i < kPerPage; ++i) {
        Cell& c = cells[static_cast<size_t>(i)];
        const size_t at = static_cast<size_t>(m_Page * kPerPage + i);
        const bool shown = at < m_Levels.size();
        if (c.root) c.root->SetActive(shown);
        // Cells past the end of the list are hidden and left unfilled; their old contents are
        // overwritten when they are next shown.
        if (!shown) continue;
        const LevelConfig& level = m_Levels[at];
        c.thumbnail->SetLevel(level.LevelData);
        c.name->text = level.Name.empty() ? Tr("editor.untitled") : level.Name;
        if (c.apple) c.apple->SetActive(m_Won[at]);
    }
    if (pageText) pageText->text = std::to_string(m_Page + 1) + "/" + std::to_string(Pages());
    // The same text also carries the checking and cannot-play messages, so any refill replaces
    // them.
    if (emptyText) emptyText->text = m_Levels.empty() ? Tr("mylevels.empty") : std::string();
    if (btnPrev) btnPrev->GetNode().SetActive(m_Page > 0);
    if (btnNext) btnNext->GetNode().SetActive(m_Page + 1 < Pages());
}

void pfb_MyLevels::OnPage(int step) {
    m_Page = std::clamp(m_Page + step, 0, Pages() - 1);
    Fill();
}

void pfb_MyLevels::OnPlay(int cell) {
    const size_t at = static_cast<size_t>(m_Page * kPerPage + cell);
    // While one proof is under way, further presses are ignored, so m_Pending keeps naming the
    // level that m_Proof is working on.
    if (at >= m_Levels.size() || m_Pending >= 0) return;
    // Proven again before it is played: what was stored is never taken on trust.
    m_Pending = static_cast<int>(at);
    m_Proof.Prove(m_Levels[at].LevelData);
    if (emptyText) emptyText->text = Tr("mylevels.checking");
}

void pfb_MyLevels::Update() {
    // Step runs only while a level is pending, and the rest waits until it returns true.
    if (m_Pending < 0 || !m_Proof.Step()) return;
    const size_t at = static_cast<size_t>(m_Pending);
    // Reset before the verdict is looked at, so that a refused level does not block the next
    // press.
    m_Pending = -1;
    if (at >= m_Levels.size()) return;
    if (m_Proof.GetVerdict() != sawdust::Verdict::Solvable) {
        if (emptyText) emptyText->text = TrFormat("mylevels.cannotPlay", {m_Proof.Words()});
        return;
    }
    if (emptyText) emptyText->text = "";
    // A copy takes the solution just found, leaving the list's entry as it was read. The length
    // and the hint mask are derived from that solution, so it has to be set first.
    LevelConfig level = m_Levels[at];
    level.Solution = m_Proof.Solution();
    level.SolutionLength = static_cast<int32_t>(level.Solution.size());
    level.HintMask = sawdust::HintMaskFor(level.LevelData, level.Solution);
    PlayOwnLevel(level, OwnLevelReturn::MyLevels, m_Places[at]);
}

void pfb_MyLevels::OnDelete(int cell) {
    const size_t at = static_cast<size_t>(m_Page * kPerPage + cell);
    UIManager* ui = UIManager::Instance();
    if (at >= m_Levels.size() || !ui || !ui->pfb_Confirm) return;
    const std::string name =
        m_Levels[at].Name.empty() ? Tr("confirm.thisLevel") : TrFormat("confirm.quoted", {m_Levels[at].Name});
    // The place is taken now and captured by value, because the page may have changed by the time
    // the question is answered.
    const int place = m_Places[at];
    ui->pfb_Confirm->Ask(TrFormat("confirm.delete.question", {name}), Tr("confirm.delete.yes"), Tr("confirm.cancel"), [this, place] {
        if (::PlayerData* data = Facade::Data()) MyLevels(data->Store()).Remove(static_cast<size_t>(place));
        // Removal shifts the indices, so a pending one could name another level. The proof is
        // dropped before Reload rebuilds the list.
        m_Proof.Cancel();
        m_Pending = -1;
        Reload();
    });
}
