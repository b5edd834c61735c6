#pragma once
// My levels: the third tab of the home screen, the player's own levels (kept from the editor
// or opened from a code) four to a page, each with its thumbnail, its name, an apple once won,
// and a button that deletes it after a question. It stands over home's list while its tab is
// chosen; home's tabs and top buttons stay reachable around it.
#include <array>
#include <string>
#include <vector>

#include "board/LevelData.h"
#include "board/LevelProof.h"
#include "ui/UIBehavior.h"

class ButtonEffect;
class LevelThumbnail;
namespace engine {
class Text;
}

class pfb_MyLevels : public UIBehavior {
public:
    static constexpr int kPerPage = 4;

    struct Cell {
        engine::Node* root = nullptr;
        ButtonEffect* play = nullptr;
        LevelThumbnail* thumbnail = nullptr;
        engine::Text* name = nullptr;
        engine::Node* apple = nullptr;
        ButtonEffect* remove = nullptr;
    };
    std::array<Cell, kPerPage> cells;
    ButtonEffect* btnPrev = nullptr;
    ButtonEffect* btnNext = nullptr;
    engine::Text* pageText = nullptr;
    engine::Text* emptyText = nullptr;

    // Shows the list (from the store as it is now) or hides it.
    void Show(bool show);
    void Reload();
    int Page() const { return m_Page; }
    int Pages() const;
    // The levels as read from the store: those whose code no longer reads are left out.
    const std::vector<LevelConfig>& Levels() const { return m_Levels; }
    void OnPlay(int cell);
    void OnDelete(int cell);
    void OnPage(int step);

    static void Bind(pfb_MyLevels& screen, engine::TemplateFields& fields);

protected:
    void Start() override;
    void Update() override;

private:
    void Fill();
    std::vector<LevelConfig> m_Levels;
    std::vector<int> m_Places; // each level's place in the store's list
    std::vector<bool> m_Won;
    int m_Page = 0;
    // A level chosen is proven again, a slice a frame, before it is played.
    sawdust::LevelProof m_Proof;
    int m_Pending = -1;
};
