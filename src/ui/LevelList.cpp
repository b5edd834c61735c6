/*
 * Shows the normal or the hard levels as a scrolling grid, drawn with a pool of row objects that
 * are rebound as the list moves, and takes the player into a tapped level. BuildData cuts both
 * level lists into pieces of one or two levels and points BigData at the list on show;
 * InitScrollParams sizes the content and the pool from it. Scrolling and jumps lead to
 * OnValueChange, which binds pieces to rows and then sends m_update_scroll, on which the cells
 * refresh their marks. A tap runs EnterLevel, which changes screens after a delay, with the
 * loading panel up meanwhile.
 */
#include "ui/LevelList.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/Log.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "flow/Facade.h"
#include "flow/GameManager.h"
#include "flow/HandGrab.h"
#include "flow/Motion.h"
#include "infra/EventHandler.h"
#include "infra/EventID.h"
#include "progress/LevelManager.h"
#include "progress/PlayerData.h"
#include "services/Services.h"
#include "ui/Decor.h"
#include "ui/Gameplay.h"
#include "ui/Home.h"
#include "ui/Loading.h"
#include "ui/Tutorial.h"
#include "ui/UIBehavior.h"
#include "ui/UIManager.h"

using namespace engine;

// ---- MenuZone ---------------------------------------------------------------------------------

void MenuZone::Bind(MenuZone& z, TemplateFields& f) {
    UIBehavior::RequiredRef<ScrollRect>(f, "scrollView", z.scrollView);
    UIBehavior::RequiredRef<RectTransform>(f, "Content", z.Content);
    z.Spacing = f.Float("Spacing", z.Spacing);
    z.numBuffer = f.Int("numBuffer", z.numBuffer);
}

// Initialize comes first: the scrolling below needs the data, the layout and the pooled rows it
// makes.
void MenuZone::Start() {
    Initialize();
    EventHandler::RegisterEvent(EventID::m_update_apple_all, Action<>::Bind(this, &MenuZone::OnMarksChanged));
    m_Listening = true;
    GameManager* game = GameManager::Instance();
    ScrollToTargetItem(game && game->hard);
    // ScrollToTargetItem returns before its jump when there is no player data or the stored level
    // is off the list; this call binds the rows in that case too.
    OnValueChange(scrollView->NormalizedPosition());
    Tweens& tweens = GetWorld().GetTweens();
    // A tween of no length puts the list at scale 0, so it stays unseen until the delayed growth
    // starts.
    tweens.Scale(&GetNode(), 0.0f, 0.0f);
    Node* node = &GetNode();
    GetWorld().DelayedCall(kFirstGrowDelay, [node, &tweens] { tweens.Scale(node, 1.0f, DecorTime(kGrowTime)); }).SetLink(node);
}

// Builds the data and the rows once; a second call does nothing. m_ShowsHard is set before
// BuildData, which ends by showing the list that flag names.
void MenuZone::Initialize() {
    if (m_Initialized) return;
    m_Initialized = true;
    s_CurrentNormal = s_CurrentHard = -1; // until Start reads them
    scrollView->onValueChanged.AddListener([this](Vec2 position) { OnValueChange(position); });
    GameManager* game = GameManager::Instance();
    m_ShowsHard = game && game->hard;
    BuildData(m_Columns);
    InitScrollUI();
}

namespace {
// Row r holds levels r * columns onward; its pieces take them two by two.
void BuildRows(const std::vector<LevelConfig>& levels, int32_t columns, int32_t& uid,
               std::vector<std::unique_ptr<MenuZone::PackMenuItem>>& out) {
    // With 7 levels and 3 columns the pieces are (0,1) (2,-) (3,4) (5,-) (6,-): a piece stops at
    // the end of its row, so an odd column count leaves its last piece half empty. Just the last
    // row may have fewer pieces than the others, which is why a piece can be found as row *
    // m_PerRow + j.
    const size_t n = levels.size();
    const size_t perRow = static_cast<size_t>(std::max(columns, 1));
    for (size_t first = 0; first < n; first += perRow) {
        for (size_t k = 0; k < perRow && first + k < n; k += 2) {
            auto piece = std::make_unique<MenuZone::PackMenuItem>();
            piece->Id = uid++;
            // The pieces point into the game's own vector and copy nothing. If that vector is
            // reallocated or shortened, BuildData has to run again before a row is bound.
            piece->LevelConfig01 = &levels[first + k];
            piece->LevelConfig02 = k + 1 < perRow && first + k + 1 < n ? &levels[first + k + 1] : nullptr;
            out.push_back(std::move(piece));
        }
    }
}
} // namespace

// Without a GameManager the list stays empty, which the layout then counts as no rows.
void MenuZone::InitNormalData() {
    if (GameManager* game = GameManager::Instance()) BuildRows(game->ListLevel, m_DataColumns, countForUID, ListNormalData);
}

void MenuZone::InitHardData() {
    if (GameManager* game = GameManager::Instance()) BuildRows(game->ListLevelHard, m_DataColumns, countForHardUID, ListHardData);
}

// Makes both lists anew for a column count, since the pieces depend on where the rows end. BigData
// is emptied first, as it holds bare pointers to pieces that the two lists own.
void MenuZone::BuildData(int32_t columns) {
    m_DataColumns = columns;
    BigData.clear();
    ListNormalData.clear();
    ListHardData.clear();
    countForUID = countForHardUID = 1;
    // The pooled rows point at pieces that are gone: each binds afresh.
    for (Menu_HorItem* row : ListUIItems) row->PackMenuItem = nullptr;
    InitNormalData();
    InitHardData();
    ShowData(m_ShowsHard);
}

// Changes which pieces BigData refers to and nothing on the screen; the layout and the rows have
// to follow from the caller.
void MenuZone::ShowData(bool hard) {
    m_ShowsHard = hard;
    BigData.clear();
    for (const auto& piece : hard ? ListHardData : ListNormalData) BigData.push_back(piece.get());
}

// The new list starts from its top. InitScrollUIItem hides the pool and binds it again just when
// it had to grow, so otherwise the rows appear with the next OnValueChange, such as the one in
// RebuildScrollView.
void MenuZone::ChangeToNormal() {
    ShowData(false);
    InitScrollUI();
}

void MenuZone::ChangeToHard() {
    ShowData(true);
    InitScrollUI();
}

void MenuZone::RebuildScrollView() {
    Node* node = &GetNode();
    Tweens& tweens = GetWorld().GetTweens();
    // A scaling still under way is dropped, or it would pull against the shrinking and growing
    // started here.
    tweens.Kill(node);
    OnValueChange(scrollView->NormalizedPosition());
    tweens.Scale(node, 0.0f, DecorTime(kShrinkTime)).OnComplete([node, &tweens] { tweens.Scale(node, 1.0f, DecorTime(kGrowTime)); });
}

void MenuZone::InitScrollUI() {
    InitScrollParams();
    // A list with fewer rows than numVisible has nothing to scroll, so dragging is switched off.
    scrollView->vertical = m_Layout.num >= m_Layout.numVisible;
}

void MenuZone::ReloadScrollUI() { scrollView->vertical = m_Layout.num >= m_Layout.numVisible; }

namespace {
// Gives nullptr when there is no UIManager or loader, or when the template fails to load; callers
// then leave the pool as long as it was.
Menu_HorItem* CreateRow(World& world, Node* parent) {
    UIManager* ui = UIManager::Instance();
    TemplateLoader* loader = ui ? ui->Loader() : nullptr;
    if (!loader) return nullptr;
    TemplateError error;
    Node* node = loader->Instantiate(world, UIManager::kRowTemplate, parent, &error);
    if (!node) {
        Log::Error("level list: " + error.ToString());
        return nullptr;
    }
    return node->GetComponent<Menu_HorItem>();
}
} // namespace

// The order matters: the first row gives rowSize, FitWidth uses it to choose the columns, and
// ListLayout::Make needs the row count that follows from them.
void MenuZone::InitScrollParams() {
    // The first row made tells the row template's size.
    if (ListUIItems.empty()) {
        if (Menu_HorItem* row = CreateRow(GetWorld(), &Content->GetNode())) {
            ListUIItems.push_back(row);
            // listItemRect runs parallel to ListUIItems: the same index means the same row object,
            // so both grow together.
            listItemRect.push_back(row->GetComponent<RectTransform>());
            rowSize = listItemRect.back()->Size();
            row->GetNode().SetActive(false);
        }
    }
    // This may change m_PerRow and rebuild BigData, and Rows() below reads both.
    FitWidth();
    const RectTransform* view = scrollView->viewport ? scrollView->viewport : scrollView->GetComponent<RectTransform>();
    const float viewHeight = view ? view->Size().y : 0.0f;
    Content->anchoredPosition = {0.0f, 0.0f};
    m_Layout = ListLayout::Make(Rows(), rowSize.y, Spacing, viewHeight, numBuffer);
    Content->SetSize({CellWidth() * static_cast<float>(m_Columns), m_Layout.contentHeight});
    InitScrollUIItem();
    Content->anchoredPosition = {0.0f, m_Layout.topContentY};
}

// Rounds up, so a part-filled last row counts: 5 pieces at 2 per row give (5 + 2 - 1) / 2 = 3
// rows, and no pieces give 0. m_PerRow must be at least 1.
int32_t MenuZone::Rows() const {
    const int32_t pieces = static_cast<int32_t>(BigData.size());
    return (pieces + m_PerRow - 1) / m_PerRow;
}

// Chooses the number of columns and the list's width and place for the present window. The screen
// generation and parent width noted here are what Update compares to tell whether a new fit is
// due.
void MenuZone::FitWidth() {
    World& world = GetWorld();
    m_FitGeneration = UiSystem::Of(world).ScreenGeneration();
    RectTransform* rect = GetComponent<RectTransform>();
    const RectTransform* parent = GetNode().Parent() ? GetNode().Parent()->GetComponent<RectTransform>() : nullptr;
    if (!rect || !parent) return;
    m_FitWidth = parent->Size().x;
    // The upright width and position are taken once, before the landscape branch below can
    // overwrite them; turning back to upright restores these values.
    if (!m_UprightRecorded) {
        m_UprightRecorded = true;
        m_UprightWidth = rect->sizeDelta.x;
        m_UprightX = rect->anchoredPosition.x;
    }
    const bool landscape = LandscapeLayout::Landscape(world);
    m_Columns = ListLayout::CellsPerRow(landscape, parent->Size().x, CellWidth(), kTitleRoom + kEdgeRoom, kMaxCellsPerRow);
    m_PerRow = ListLayout::PiecesPerRow(m_Columns);
    // Pieces cut for another column count would pair levels across a row's end, so they are cut
    // again.
    if (m_Columns != m_DataColumns) BuildData(m_Columns);
    if (!landscape) {
        rect->sizeDelta.x = m_UprightWidth;
        rect->anchoredPosition.x = m_UprightX;
        return;
    }
    // The upright margin round the cells, and the list centred in the room right of the title.
    rect->sizeDelta.x = m_UprightWidth - rowSize.x + CellWidth() * static_cast<float>(m_Columns);
    rect->anchoredPosition.x = kTitleRoom * 0.5f;
}

void MenuZone::Update() {
    if (!m_Initialized || ListUIItems.empty()) return;
    // The window's shape, or the canvas's size under it, changed since the last fit.
    const RectTransform* parent = GetNode().Parent() ? GetNode().Parent()->GetComponent<RectTransform>() : nullptr;
    // Either sign is enough for a new fit: another screen generation or another parent width. With
    // no parent rect, the generation alone decides.
    if (UiSystem::Of(GetWorld()).ScreenGeneration() == m_FitGeneration && (!parent || parent->Size().x == m_FitWidth)) return;
    const int32_t before = m_Columns;
    FitWidth();
    // With the same number of columns the pieces and rows still hold, and the player's scroll
    // position is left alone.
    if (m_Columns == before) return;
    // The window turned: the rows are laid out again and the current level brought back.
    const float viewHeight = ViewHeight();
    m_Layout = ListLayout::Make(Rows(), rowSize.y, Spacing, viewHeight, numBuffer);
    Content->SetSize({CellWidth() * static_cast<float>(m_Columns), m_Layout.contentHeight});
    Content->anchoredPosition = {0.0f, m_Layout.topContentY};
    scrollView->StopMovement();
    InitScrollUIItem();
    ReloadScrollUI();
    UIManager* ui = UIManager::Instance();
    ScrollToTargetItem(ui && ui->pfb_Home ? ui->pfb_Home->hard : false);
}

float MenuZone::ViewHeight() const {
    const RectTransform* view = scrollView->viewport ? scrollView->viewport : scrollView->GetComponent<RectTransform>();
    return view ? view->Size().y : 0.0f;
}

// Keeps the distance scrolled from the top when the view's height changes. It is measured before
// m_Layout is replaced, because it belongs to the old content height.
void MenuZone::ViewResized(float oldViewHeight) {
    if (ListUIItems.empty() || !Content) return; // not laid out yet: the first layout reads the new size
    const float viewHeight = ViewHeight();
    // How far the list is scrolled from its top, against the view it had until now.
    const float scrolled = Content->anchoredPosition.y + (m_Layout.contentHeight - oldViewHeight) * 0.5f;
    m_Layout = ListLayout::Make(Rows(), rowSize.y, Spacing, viewHeight, numBuffer);
    Content->SetSize({CellWidth() * static_cast<float>(m_Columns), m_Layout.contentHeight});
    const float reach = std::max(0.0f, (m_Layout.contentHeight - viewHeight) * 0.5f);
    // Content of 2000 in a view of 800 has its top at y = -600, so y = -400 is 200 scrolled. In a
    // view of 1000, with the content height unchanged and its top at -500, that becomes -300. The
    // clamp to -500..500 covers a view that grew past the end of the list.
    Content->anchoredPosition = {0.0f, std::clamp(m_Layout.topContentY + std::max(0.0f, scrolled), -reach, reach)};
    scrollView->StopMovement();
    InitScrollUIItem();
    OnValueChange(scrollView->NormalizedPosition());
}

// Grows the pool to what the layout needs and does not shrink it. If a row cannot be made the pool
// stays short, and PlaceSlot stops at its end.
void MenuZone::InitScrollUIItem() {
    // Each pooled row of the list is m_PerRow piece objects side by side.
    const size_t wanted = static_cast<size_t>(m_Layout.numItems) * static_cast<size_t>(m_PerRow);
    // All are hidden first: PlaceSlot reaches just the slots of the present layout, so rows left
    // over from a larger one would otherwise stay on screen.
    for (Menu_HorItem* row : ListUIItems) row->GetNode().SetActive(false);
    if (ListUIItems.size() < wanted) {
        for (size_t s = ListUIItems.size(); s < wanted; ++s) {
            Menu_HorItem* row = CreateRow(GetWorld(), &Content->GetNode());
            if (!row) return;
            ListUIItems.push_back(row);
            listItemRect.push_back(row->GetComponent<RectTransform>());
            row->GetNode().SetActive(false);
        }
        OnValueChange(scrollView->NormalizedPosition());
    }
}

// Moves one pooled slot to a list row and binds its pieces. With m_PerRow 2, slot 1 placed at row
// 5 uses pool objects 2 and 3 and shows pieces 10 and 11.
void MenuZone::PlaceSlot(int32_t slot, int32_t row) {
    for (int32_t j = 0; j < m_PerRow; ++j) {
        const size_t s = static_cast<size_t>(slot) * static_cast<size_t>(m_PerRow) + static_cast<size_t>(j);
        if (s >= ListUIItems.size()) return;
        listItemRect[s]->anchoredPosition = {ListLayout::PieceX(j, m_Columns, CellWidth()), m_Layout.RowY(row)};
        const int32_t piece = row * m_PerRow + j;
        // Slots can fall above the first row or below the last, and the last row can lack pieces;
        // such objects get nullptr, which hides them.
        const bool bound = row >= 0 && row <= m_Layout.num - 1 && piece < static_cast<int32_t>(BigData.size());
        ListUIItems[s]->Init(bound ? BigData[static_cast<size_t>(piece)] : nullptr);
    }
}

// Binds the pool to the rows at this scroll position. Slots are reused in a ring: with 4 slots and
// b.first 2, they are placed in the order 2, 3, 0, 1.
void MenuZone::OnValueChange(Vec2 position) {
    if (m_Layout.numItems == 0) {
        for (Menu_HorItem* row : ListUIItems) row->Init(nullptr);
        return;
    }
    const ListLayout::Binding b = m_Layout.Bind(position.y);
    for (int32_t s = b.first; s < m_Layout.numItems; ++s) PlaceSlot(s, m_Layout.RowOfSlot(s, b));
    for (int32_t s = 0; s < b.first; ++s) PlaceSlot(s, m_Layout.RowOfSlot(s, b));
    // Sent after the binding, so that the cells look up the marks of their new levels.
    // Menu_Item::UpdateUI does not set the apple or the gold mark.
    EventHandler::ExecuteEvent(EventID::m_update_scroll);
}

// Puts the content at y at once and binds the rows there. Content of 2000 in a view of 800 allows
// y from -600 to 600; content shorter than the view stays at 0.
void MenuZone::JumpContentTo(float y) {
    // Inside the scroll range, so the list does not spring back into it after the jump.
    const RectTransform* view = scrollView->viewport ? scrollView->viewport : scrollView->GetComponent<RectTransform>();
    const float viewHeight = view ? view->Size().y : 0.0f;
    const float reach = std::max(0.0f, (m_Layout.contentHeight - viewHeight) * 0.5f);
    // Inertia is off for a moment and the movement stopped, so a fling in progress does not carry
    // the list away from the place it was sent to.
    scrollView->inertia = false;
    scrollView->StopMovement();
    Content->anchoredPosition = {0.0f, std::clamp(y, -reach, reach)};
    ScrollRect* scroll = scrollView;
    GetWorld().DelayedCall(kInertiaPause, [scroll] { scroll->inertia = true; }).SetLink(this);
    OnValueChange(scrollView->NormalizedPosition());
}

void MenuZone::OnDestroy() {
    // A list destroyed before its Start has registered nothing. The Action must name the same
    // object and method as the one registered.
    if (m_Listening) EventHandler::UnregisterEvent(EventID::m_update_apple_all, Action<>::Bind(this, &MenuZone::OnMarksChanged));
}

// Other lists than the home screen's own ignore the event.
void MenuZone::OnMarksChanged() {
    UIManager* ui = UIManager::Instance();
    if (!ui || !ui->pfb_Home || ui->pfb_Home->MenuZone != this) return;
    ScrollToTargetItem(ui->pfb_Home->hard);
}

// The check against negative levels matters before the stored levels are read: both statics are -1
// then, and a cell with level -1 would match them.
bool MenuZone::IsCurrent(const ::LevelData& level) {
    return level.Level >= 0 && level.Level == (level.hard ? s_CurrentHard : s_CurrentNormal);
}

// Reads the stored levels, moves the current-level marker on the pooled cells and scrolls to that
// level. The row's height comes from m_Layout, which is made for the list on show, so hard has to
// name that list.
void MenuZone::ScrollToTargetItem(bool hard) {
    ::PlayerData* data = Facade::Data();
    if (!data) return;
    s_CurrentNormal = data->CurrentLevel();
    s_CurrentHard = data->CurrentHardLevel();
    for (Menu_HorItem* row : ListUIItems) {
        for (Menu_Item* cell : {row->Menu_Item01, row->Menu_Item02}) {
            if (cell && cell->CurrentObj) cell->CurrentObj->SetActive(IsCurrent(cell->LevelData));
        }
    }
    const auto& rows = hard ? ListHardData : ListNormalData;
    const int32_t current = hard ? s_CurrentHard : s_CurrentNormal;
    // A stored level past the list (the list got shorter) names no row: the list stays put.
    size_t levels = 0;
    // Levels are counted through the pieces, as a piece may hold just one: the 5 pieces of the
    // 7-level example give 7.
    for (const auto& piece : rows) levels += (piece->LevelConfig01 ? 1u : 0u) + (piece->LevelConfig02 ? 1u : 0u);
    if (current < 0 || static_cast<size_t>(current) >= levels) return;
    // The cells hang below their row's middle: it is their middle that goes to the view's.
    float cellsY = 0.0f;
    if (!ListUIItems.empty() && ListUIItems.front()->Menu_Item01) {
        if (const auto* cell = ListUIItems.front()->Menu_Item01->GetComponent<RectTransform>()) cellsY = cell->anchoredPosition.y;
    }
    // Level 7 in 3 columns is in row 2. The content moves opposite to the cell's offset: a cell at
    // 300 needs the content at -300 to reach the middle. Near either end JumpContentTo's clamp
    // wins and the cell stays off centre.
    JumpContentTo(-(m_Layout.RowY(current / m_Columns) + cellsY));
}

// Scrolls by the row's piece rather than its object, since pooled objects change rows. With
// m_PerRow 2, the piece with Id 5 is in row (5 - 1) / 2 = 2.
void MenuZone::ScrollToRow(const Menu_HorItem& item) {
    if (!item.PackMenuItem) return;
    const RectTransform* rect = item.GetComponent<RectTransform>();
    const float rh = rect ? rect->Size().y : rowSize.y;
    // Ids count each list's pieces from 1.
    const int32_t row = (item.PackMenuItem->Id - 1) / m_PerRow;
    // Counts from the bottom: in a list of 10 rows, row 7 has 2 rows below it. The step between
    // rows is a fixed 150 here, not Spacing.
    JumpContentTo(m_Layout.contentHeight * 0.5f - (rh + 150.0f) * static_cast<float>(m_Layout.num - 1 - row) - kScrollOffset);
}

// ---- Menu_HorItem -----------------------------------------------------------------------------

void Menu_HorItem::Bind(Menu_HorItem& row, TemplateFields& f) {
    UIBehavior::RequiredRef<Menu_Item>(f, "Menu_Item01", row.Menu_Item01);
    UIBehavior::RequiredRef<Menu_Item>(f, "Menu_Item02", row.Menu_Item02);
}

void Menu_HorItem::Init(const MenuZone::PackMenuItem* pack) {
    if (!pack) {
        GetNode().SetActive(false);
        return;
    }
    GetNode().SetActive(true);
    // Scrolling binds the same piece over and over, and only a different pointer redraws. Because
    // addresses are compared, BuildData clears PackMenuItem: a new piece could lie where a freed
    // one was.
    if (pack != PackMenuItem) {
        PackMenuItem = pack;
        UpdateUI();
    }
}

void Menu_HorItem::UpdateUI() {
    // LevelConfig01 is used unchecked: BuildRows sets it for every piece, while LevelConfig02 may
    // be null.
    Menu_Item01->Init(&PackMenuItem->LevelConfig01->LevelData);
    if (PackMenuItem->LevelConfig02) {
        Menu_Item02->Init(&PackMenuItem->LevelConfig02->LevelData);
        // Menu_Item::Init leaves the node as it is when the level has not changed, so a cell
        // hidden by an earlier half-empty piece has to be switched on here.
        Menu_Item02->GetNode().SetActive(true);
    } else {
        Menu_Item02->GetNode().SetActive(false);
    }
}

// ---- Menu_Item --------------------------------------------------------------------------------

UIManager* ShowGameplayForLevel() {
    Services::Ads().ShowInter();
    UIManager* manager = UIManager::Instance();
    if (!manager) return nullptr;
    if (manager->pfb_Home) manager->pfb_Home->ActiveNormalPopup(false);
    manager->isHome = false;
    if (manager->pfb_Gameplay) {
        manager->pfb_Gameplay->ActiveNormalPopup(true);
        manager->pfb_Gameplay->SetInteractable(true);
    }
    return manager;
}

void Menu_Item::Bind(Menu_Item& cell, TemplateFields& f) {
    UIBehavior::RequiredRef<Button>(f, "btnClick", cell.btnClick);
    f.ComponentRef<LevelThumbnail>("imgIcon", cell.imgIcon);
    // A template may go without numberText or CurrentObj; they then stay unbound, and the code
    // that uses them checks for null.
    if (f.Has("numberText")) f.ComponentRef<Text>("numberText", cell.numberText);
    f.NodeRef("AppleObj", [&cell](Node* n) { cell.AppleObj = n; });
    f.NodeRef("AppleScale", [&cell](Node* n) { cell.AppleScale = n; });
    f.NodeRef("GoldObj", [&cell](Node* n) { cell.GoldObj = n; });
    if (f.Has("CurrentObj")) f.NodeRef("CurrentObj", [&cell](Node* n) { cell.CurrentObj = n; });
}

void Menu_Item::Start() {
    EventHandler::RegisterEvent(EventID::m_update_apple_all, Action<>::Bind(this, &Menu_Item::UpdateApple));
    EventHandler::RegisterEvent(EventID::m_update_scroll, Action<>::Bind(this, &Menu_Item::ScrollUpdate));
    m_Registered = true;
    btnClick->onClick.AddListener([this] { OnClick(); });
    // The cell was not listening when its row was first bound, so it catches up on its marks now.
    ScrollUpdate();
}

void Menu_Item::OnDestroy() {
    if (!m_Registered) return;
    EventHandler::UnregisterEvent(EventID::m_update_apple_all, Action<>::Bind(this, &Menu_Item::UpdateApple));
    EventHandler::UnregisterEvent(EventID::m_update_scroll, Action<>::Bind(this, &Menu_Item::ScrollUpdate));
}

void Menu_Item::Init(const ::LevelData* levelData) {
    if (!levelData) {
        GetNode().SetActive(false);
        return;
    }
    // Both are compared because the normal and hard lists use the same level numbers. The cell
    // keeps its own copy, which later calls read without the piece.
    if (levelData->Level != LevelData.Level || levelData->hard != LevelData.hard) {
        GetNode().SetActive(true);
        LevelData = *levelData;
        UpdateUI();
    }
}

void Menu_Item::UpdateUI() {
    if (imgIcon) imgIcon->SetLevel(LevelData);
    if (numberText) numberText->text = std::to_string(LevelData.Level);
    if (CurrentObj) CurrentObj->SetActive(MenuZone::IsCurrent(LevelData));
}

// Sets the marker, the apple and the gold mark from the current state, without animation. With no
// LevelManager both marks are hidden.
void Menu_Item::ScrollUpdate() {
    if (CurrentObj) CurrentObj->SetActive(MenuZone::IsCurrent(LevelData));
    LevelManager* marks = LevelManager::Instance();
    if (AppleObj) AppleObj->SetActive(marks && marks->Mark(LevelData.hard, LevelData.Level) == 1);
    if (GoldObj) GoldObj->SetActive(marks && marks->ParMark(LevelData.hard, LevelData.Level) == 1);
}

// Answers a change of marks. The cell of the current level scrolls its row into view, and the cell
// of the level just won plays the apple's arrival. The apple's node itself is switched on by
// ScrollUpdate, not here.
void Menu_Item::UpdateApple() {
    GameManager* game = GameManager::Instance();
    ::PlayerData* data = Facade::Data();
    UIManager* ui = UIManager::Instance();
    LevelManager* marks = LevelManager::Instance();
    // Marks were won or reset: the gold one follows at once, the apple with its animation.
    if (GoldObj && marks) GoldObj->SetActive(marks->ParMark(LevelData.hard, LevelData.Level) == 1);
    if (!game || !data || !ui || !marks || LevelData.Level < 0) return;
    // Cells of the list that is not being played take no part in the scrolling or the animation.
    if (LevelData.hard != game->hard) return;
    const int32_t current = LevelData.hard ? data->CurrentHardLevel() : data->CurrentLevel();
    if (LevelData.Level == current && ui->pfb_Home && ui->pfb_Home->MenuZone) {
        if (auto* row = GetNode().Parent() ? GetNode().Parent()->GetComponent<Menu_HorItem>() : nullptr) {
            ui->pfb_Home->MenuZone->ScrollToRow(*row);
        }
    }
    if (!ui->isHome) return;
    if (marks->Mark(LevelData.hard, LevelData.Level) != 1) return;
    // An apple held from before does not play again: the comparison with the last marks has to
    // pass, and the level must be the last one won in this run.
    if (!LevelManager::CompareList(marks->Marks(LevelData.hard), marks->LastMarks(LevelData.hard), LevelData.Level) ||
        LevelData.Level != PlayerData::ThisRun().lastWinLevel) {
        return;
    }
    // The new apple pops in under the hand that pats it.
    if (!AppleScale) return;
    // Shrunk to nothing now and set to full size after kMarkDelay, so the apple does not show
    // before its moment.
    AppleScale->SetLocalScale({0.0f, 0.0f, 0.0f});
    HandGrab* hand = ui->pfb_Home ? ui->pfb_Home->grabHand : nullptr;
    if (hand) {
        Node* handNode = &hand->GetNode();
        handNode->SetActive(true);
        handNode->SetPosition(AppleScale->Position());
        // Under the cell's row the hand moves along with it when the list scrolls.
        handNode->SetParent(GetNode().Parent(), true);
        GetWorld().DelayedCall(kHandDelay, [hand] { hand->Play(); }).SetLink(handNode);
    }
    Node* apple = AppleScale;
    // The call holds a bare pointer to the apple's node, so it is linked to that same node.
    GetWorld().DelayedCall(kMarkDelay, [apple] { apple->SetLocalScale({1.0f, 1.0f, 1.0f}); }).SetLink(apple);
}

void Menu_Item::OnClick() {
    Services::Haptics().PlayVibrationByType(VIBRATION_TYPE::MEDIUM);
    // The welcome panel would otherwise stay over the level the player picked instead.
    if (UIManager* ui = UIManager::Instance(); ui && ui->pfb_TutorialPanel) ui->pfb_TutorialPanel->OnLevelChosen();
    EnterLevel(LevelData.hard, LevelData.Level, true);
}

// Leads into a level of either list. With setLevel false the stored index is left as it is and
// level goes unused.
void EnterLevel(bool hard, int32_t level, bool setLevel) {
    UIManager* ui = UIManager::Instance();
    if (!ui || !ui->pfb_Home) return;
    // Home takes no more presses from here on, or a second tap during the delay would start
    // another entry.
    ui->pfb_Home->SetInteractable(false);
    if (ui->pfb_Loading) {
        ui->pfb_Loading->ActiveNormalPopup(true);
        ui->pfb_Loading->Load();
    }
    // The callback captures plain values and looks its objects up again when it runs, so it does
    // not depend on the tapped cell, which may show another level by then.
    ui->GetWorld()
        .DelayedCall(Menu_Item::kEnterDelay,
                     [hard, level, setLevel] {
                         UIManager* manager = ShowGameplayForLevel();
                         if (!manager) return;
                         ::PlayerData* data = Facade::Data();
                         // The chosen index and what building the level writes, together.
                         std::optional<engine::PreferenceGroup> group;
                         // The group lives to the end of the callback, so it spans the index
                         // written below and CreateLevel as well.
                         if (data) group.emplace(data->Store());
                         if (setLevel && data) {
                             if (hard) {
                                 data->SetCurrentHardLevel(level);
                             } else {
                                 data->SetCurrentLevel(level);
                             }
                         }
                         if (GameManager* game = GameManager::Instance()) {
                             game->ownLevel.reset(); // a list's level now, not the player's own
                             game->ownLevelIndex = -1;
                             game->LeaveDaily(); // a level of the lists, after a day's
                             // Comes last: it is told the list but not the level, so the index
                             // must be stored and the own-level and daily state left behind before
                             // it runs.
                             game->CreateLevel(hard);
                         }
                     })
        .SetLink(&ui->GetNode());
}
