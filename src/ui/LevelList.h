#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "board/LevelData.h"
#include "engine/Math.h"
#include "engine/ui/Template.h"
#include "ui/ListLayout.h"

namespace engine {
class ScrollRect;
class RectTransform;
class Button;
class Text;
}
class LevelThumbnail;
class Menu_HorItem;

// The level list of the home screen: rows of two levels, drawn by a small pool of row objects
// that move and re-bind as the list scrolls. Held sideways a row holds as many levels as the
// width beside the title affords, so the list fills it; each row is drawn by pieces of two
// cells side by side, the last with one cell when the count is odd.
class MenuZone : public engine::Component {
public:
    // One piece of a row: two levels of a list (the right one missing at the end of an odd
    // list, or of a row with an odd count of cells).
    struct PackMenuItem {
        int32_t Id = 0;
        const LevelConfig* LevelConfig01 = nullptr;
        const LevelConfig* LevelConfig02 = nullptr;
    };

    static constexpr float kScrollPitch = 450.0f;
    static constexpr float kScrollOffset = 280.0f;
    static constexpr float kInertiaPause = 0.5f;
    static constexpr float kShrinkTime = 0.15f;
    static constexpr float kGrowTime = 0.3f;
    static constexpr float kFirstGrowDelay = 1.0f;
    // Held sideways: the width kept free at the left for the title and the daily card, the
    // least room kept between the cells and the window's edges, and the most cells in a row.
    static constexpr float kTitleRoom = 900.0f;
    static constexpr float kEdgeRoom = 100.0f;
    static constexpr int32_t kMaxCellsPerRow = 6;

    std::vector<const PackMenuItem*> BigData;
    std::vector<std::unique_ptr<PackMenuItem>> ListHardData;
    std::vector<std::unique_ptr<PackMenuItem>> ListNormalData;
    std::vector<Menu_HorItem*> ListUIItems;
    std::vector<engine::RectTransform*> listItemRect;
    engine::ScrollRect* scrollView = nullptr;
    engine::RectTransform* Content = nullptr;
    float Spacing = 150.0f;
    int32_t numBuffer = 2;
    int32_t countForUID = 1;
    int32_t countForHardUID = 1;
    // The row template's size, read from it when the list starts.
    engine::Vec2 rowSize{1000.0f, 300.0f};

    const ListLayout& Layout() const { return m_Layout; }
    int32_t Num() const { return m_Layout.num; }
    int32_t numVisible() const { return m_Layout.numVisible; }
    int32_t numItems() const { return m_Layout.numItems; }
    // Levels side by side in one row of the list (2 upright).
    int32_t CellsPerRow() const { return m_Columns; }

    void Initialize();
    void ChangeToNormal();
    void ChangeToHard();
    void RebuildScrollView();
    void InitScrollUI();
    void ReloadScrollUI();
    void OnValueChange(engine::Vec2 position);
    // Jumps so that the current level's row of the list shown stands whole in the middle of
    // the view (as near as the list's ends allow), and marks that level's cell.
    void ScrollToTargetItem(bool hard);
    // The level each list would play next, as the cells mark it; refreshed on the way home.
    static bool IsCurrent(const ::LevelData& level);
    // Scrolls so that the row holding `item` shows (the cell's own version of the jump).
    void ScrollToRow(const Menu_HorItem& item);
    float ViewHeight() const;
    // The viewport changed height from `oldViewHeight` (the banner's room): the rows are laid
    // out for the new height, the list staying scrolled as far from its top as it was.
    void ViewResized(float oldViewHeight);

    static void Bind(MenuZone& zone, engine::TemplateFields& fields);

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Chooses the cells per row for the window and sizes the list's width to them.
    void FitWidth();
    // The rows the list has at the cells per row chosen.
    int32_t Rows() const;
    // The pieces of both lists cut for `columns` cells a row, the shown list's in BigData.
    void BuildData(int32_t columns);
    void ShowData(bool hard);
    // A cell's share of a row's width: the pair template holds two.
    float CellWidth() const { return rowSize.x * 0.5f; }
    int32_t m_Columns = 2;
    int32_t m_DataColumns = 0; // the cells a row the pieces were cut for
    int32_t m_PerRow = 1;      // pieces a row
    bool m_ShowsHard = false;
    uint32_t m_FitGeneration = ~0u;
    float m_FitWidth = -1.0f;
    bool m_UprightRecorded = false;
    float m_UprightWidth = 0.0f;
    float m_UprightX = 0.0f;
    // On the way home (and after a win or a reset): the list opens where the player is.
    void OnMarksChanged();
    static inline int32_t s_CurrentNormal = -1;
    static inline int32_t s_CurrentHard = -1;
    bool m_Listening = false;
    void InitNormalData();
    void InitHardData();
    void InitScrollParams();
    void InitScrollUIItem();
    void PlaceSlot(int32_t slot, int32_t row);
    void JumpContentTo(float y);
    ListLayout m_Layout;
    bool m_Initialized = false;
};

// The moment a level chosen at home comes in: the interstitial's chance, home hidden, the
// gameplay screen shown and taking taps. Null when there are no screens.
class UIManager;
UIManager* ShowGameplayForLevel();

class Menu_Item;

// One pooled row: the record it shows and its two cells.
class Menu_HorItem : public engine::Component {
public:
    const MenuZone::PackMenuItem* PackMenuItem = nullptr;
    Menu_Item* Menu_Item01 = nullptr;
    Menu_Item* Menu_Item02 = nullptr;

    void Init(const MenuZone::PackMenuItem* pack);
    void UpdateUI();

    static void Bind(Menu_HorItem& row, engine::TemplateFields& fields);
};

// One level of the list: its thumbnail, number and completion mark; a tap starts it.
class Menu_Item : public engine::Component {
public:
    static constexpr float kEnterDelay = 0.5f;
    static constexpr float kHandDelay = 0.5f;
    static constexpr float kMarkDelay = 2.0f;

    ::LevelData LevelData;
    engine::Button* btnClick = nullptr;
    LevelThumbnail* imgIcon = nullptr;
    engine::Text* numberText = nullptr;
    engine::Node* AppleObj = nullptr;
    engine::Node* AppleScale = nullptr;
    // The gold mark beside the apple, shown where the level was won in its best length.
    engine::Node* GoldObj = nullptr;
    // The frame round the cell of the level the list would play next.
    engine::Node* CurrentObj = nullptr;

    Menu_Item() { LevelData.Level = -1; } // no level has this number: the first binding draws
    void Init(const ::LevelData* levelData);
    void UpdateUI();
    void UpdateApple();
    void ScrollUpdate();
    void OnClick();

    static void Bind(Menu_Item& cell, engine::TemplateFields& fields);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    bool m_Registered = false;
};

// Starts a level from the home screen (a level cell, the tutorial's first step): the home
// screen locks, the planks close, and 0.5 s later the level is built behind them.
void EnterLevel(bool hard, int32_t level, bool setLevel);
