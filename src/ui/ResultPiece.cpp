#include "ui/ResultPiece.h"

#include <algorithm>

#include "board/Blocks.h"
#include "board/RawBlockManager.h"
#include "engine/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "flow/GameManager.h"
#include "ui/Gameplay.h"
#include "worm/WormController.h"
#include "ui/PlayRoom.h"
#include "ui/UIManager.h"

using namespace engine;

namespace {
// The gameplay screen's fit of the board, which must leave the camera alone meanwhile.
void LendCamera(bool lent) {
    UIManager* ui = UIManager::HasInstance() ? UIManager::Instance() : nullptr;
    if (!ui || !ui->pfb_Gameplay) return;
    if (PlayRoom* room = ui->pfb_Gameplay->GetComponent<PlayRoom>()) room->lent = lent;
}
} // namespace

void ResultPiece::Begin() {
    if (!picture) return;
    if (!m_Active) m_Saved = GetWorld().GetCamera();
    m_From = GetWorld().GetCamera();
    m_Active = true;
    m_Elapsed = 0.0f;
    LendCamera(true);
}

void ResultPiece::End() {
    if (!m_Active) return;
    m_Active = false;
    GetWorld().GetCamera() = m_Saved;
    LendCamera(false);
}

bool ResultPiece::Target(Camera& out) const {
    const GameManager* game = GameManager::HasInstance() ? GameManager::Instance() : nullptr;
    if (!game || !game->RawBlockManager || !game->BluePrintManager || !picture) return false;
    // The piece is the blueprint's shape with the wood slid onto it: cell (x, y) fills
    // [x - 1, x] x [y - 1, y] from either board's node, the two a hair apart.
    const std::vector<BluePrint_Block*>& cells = game->BluePrintManager->ListBlock;
    if (cells.empty()) return false;
    int32_t x0 = cells.front()->Position.x, x1 = x0, y0 = cells.front()->Position.y, y1 = y0;
    for (const BluePrint_Block* cell : cells) {
        x0 = std::min(x0, cell->Position.x);
        x1 = std::max(x1, cell->Position.x);
        y0 = std::min(y0, cell->Position.y);
        y1 = std::max(y1, cell->Position.y);
    }
    // The worm rides on the piece: it is in the picture too, never cut off by the card.
    if (const WormController* worm = game->WormController; worm && worm->WP_Head && worm->WP_Body && worm->WP_Tail) {
        for (const WormPiece* piece : {worm->WP_Head, worm->WP_Body, worm->WP_Tail}) {
            x0 = std::min(x0, piece->PosInMap.x);
            x1 = std::max(x1, piece->PosInMap.x);
            y0 = std::min(y0, piece->PosInMap.y);
            y1 = std::max(y1, piece->PosInMap.y);
        }
    }
    const Vec2 size{static_cast<float>(x1 - x0 + 1), static_cast<float>(y1 - y0 + 1)};
    const Vec3 wood = game->RawBlockManager->GetNode().Position();
    const Vec3 paper = game->BluePrintManager->GetNode().Position();
    const Vec2 centre{(wood.x + paper.x) * 0.5f + 0.5f * static_cast<float>(x0 - 1 + x1),
                      (wood.y + paper.y) * 0.5f + 0.5f * static_cast<float>(y0 - 1 + y1)};
    const Vec2 window = engine::UiSystem::Of(GetWorld()).ScreenSize();
    if (window.x <= 0.0f || window.y <= 0.0f) return false;
    const Rect area = WindowRectAtRest(*picture, window.y);
    if (area.w <= 0.0f || area.h <= 0.0f) return false;
    out = GetWorld().GetCamera();
    out.center = centre;
    out.visibleSize = {size.x * (1.0f + 2.0f * kMargin), size.y * (1.0f + 2.0f * kMargin)};
    out.freeArea = {area.x / window.x, area.y / window.y, area.w / window.x, area.h / window.y};
    return true;
}

void ResultPiece::Update() {
    if (!m_Active) return;
    Camera target;
    if (!Target(target)) return;
    m_Elapsed += GetWorld().UnscaledDeltaTime();
    const float t = std::min(1.0f, m_Elapsed / kZoomTime);
    const float e = 1.0f - (1.0f - t) * (1.0f - t); // out-quad, as the game's tweens
    Camera& camera = GetWorld().GetCamera();
    // The wood sits a hair off its blueprint, a few pixels at the play's scale: it stays those
    // few pixels close in, rather than growing into a wide blue rim.
    const Vec2 window = engine::UiSystem::Of(GetWorld()).ScreenSize();
    auto scaleOf = [window](const Camera& c) {
        const Rect a = c.freeArea.w > 0.0f ? c.freeArea : Rect{0.0f, 0.0f, 1.0f, 1.0f};
        return std::fmin(a.w * window.x / std::fmax(c.visibleSize.x, 1e-3f), a.h * window.y / std::fmax(c.visibleSize.y, 1e-3f));
    };
    if (const GameManager* game = GameManager::Instance(); game && game->RawBlockManager && game->BluePrintManager) {
        const float apart = 2.0f * GameManager::kSlideOffset * scaleOf(m_From) / std::fmax(scaleOf(target), 1e-3f);
        const Vec3 wood = game->RawBlockManager->GetNode().Position();
        game->BluePrintManager->GetNode().SetPosition({wood.x - apart, wood.y - apart, wood.z});
    }
    camera = target;
    if (t >= 1.0f) return;
    // From the view the win slid the piece into: the whole free area shrinks to the picture.
    const Rect from = m_From.freeArea.w > 0.0f ? m_From.freeArea : Rect{0.0f, 0.0f, 1.0f, 1.0f};
    camera.center = {Lerp(m_From.center.x, target.center.x, e), Lerp(m_From.center.y, target.center.y, e)};
    camera.visibleSize = {Lerp(m_From.visibleSize.x, target.visibleSize.x, e), Lerp(m_From.visibleSize.y, target.visibleSize.y, e)};
    camera.freeArea = {Lerp(from.x, target.freeArea.x, e), Lerp(from.y, target.freeArea.y, e), Lerp(from.w, target.freeArea.w, e),
                       Lerp(from.h, target.freeArea.h, e)};
}
