#include "flow/LevelScene.h"
#include "flow/MoveAdvisor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <utility>

#include "board/Blocks.h"
#include "board/CreateController.h"
#include "board/RawBlockManager.h"
#include "engine/Animator.h"
#include "engine/Physics.h"
#include "flow/AssetsManager.h"
#include "flow/Facade.h"
#include "flow/GameManager.h"
#include "flow/HandGrab.h"
#include "flow/TutorialController.h"
#include "progress/ConfigController.h"
#include "flow/HintManager.h"
#include "progress/LevelManager.h"
#include "progress/PlayerData.h"
#include "worm/HandGrabWormIn.h"
#include "worm/UndoManager.h"
#include "worm/WormController.h"
#include "worm/WormPresentation.h"

using namespace engine;

namespace {

constexpr const char* kWoodLayer = "RawBlock";
constexpr const char* kGroundLayer = "Ground";
constexpr const char* kWoodTemplate = "RawBlock";
constexpr const char* kBlueprintTemplate = "Blueprint_Block";

// How far off the board a carrier waits, and how its hand holds the board.
constexpr float kCarrierAway = 24.0f; // beyond what a landscape window shows
constexpr float kFetchHandAway = 20.0f;
constexpr float kCarrierLift = 0.35f; // the board is set down from this high, then slides home
constexpr float kHandDelay = 0.1f;
constexpr float kPinchInset = 0.32f; // how far in from a board's corner the hand takes hold

SpriteRenderer* AddSprite(World& world, Node* parent, const std::string& name, const char* picture, int order,
                          Vec3 at = {}) {
    Node* node = world.CreateNode(name, parent);
    node->SetLocalPosition(at);
    return node->AddComponent<SpriteRenderer>(Art(picture), order);
}

std::string Numbered(const char* stem, int i) {
    char name[48];
    std::snprintf(name, sizeof name, "%s_%02d", stem, i);
    return name;
}

std::vector<const Sprite*> EdgePictures(const char* stem) {
    std::vector<const Sprite*> out;
    for (int i = 0; i < 16; ++i) out.push_back(Art(Numbered(stem, i)));
    return out;
}

void RegisterCellTemplates(World& world) {
    const int woodLayer = Layers::NameToLayer(kWoodLayer);
    world.RegisterTemplate({kWoodTemplate, [woodLayer](World& w) {
        Node* node = w.CreateNode(kWoodTemplate);
        node->SetLayer(woodLayer);
        node->AddComponent<Collider2D>(Vec2{0.9f, 0.9f});
        auto* cell = node->AddComponent<RawBlock>();
        Node* visual = w.CreateNode("visual", node);
        cell->visual = visual;
        cell->bodyRenderer = visual->AddComponent<SpriteRenderer>(Art("wood_fill"), LevelDrawOrder::kWoodFill);
        cell->fillRenderer = AddSprite(w, visual, "tint", "blueprint_cell", LevelDrawOrder::kWoodTint);
        cell->fillRenderer->sprite = Art("wood_fill");
        cell->fillRenderer->color = Color::Clear();
        cell->hatchRenderer = AddSprite(w, visual, "hatch", "wood_hatch", LevelDrawOrder::kWoodHatch);
        cell->hatchRenderer->color = Color::Clear();
        cell->outLine = AddSprite(w, visual, "outline", "wood_edge_00", LevelDrawOrder::kWoodEdge);
        // The win's sheen: a pale square under the outline, so the border keeps the corners round.
        Node* shineNode = w.CreateNode("shine", visual);
        auto* shine = shineNode->AddComponent<RectRenderer>();
        shine->space = DrawSpace::World;
        shine->size = {1.0f, 1.0f};
        shine->color = Color::Rgb(0xFFF6DC, 0.0f);
        shine->sortingOrder = LevelDrawOrder::kWoodShine;
        return node;
    }});
    world.RegisterTemplate({kBlueprintTemplate, [](World& w) {
        Node* node = w.CreateNode(kBlueprintTemplate);
        auto* fill = node->AddComponent<SpriteRenderer>(Art("blueprint_cell"), LevelDrawOrder::kBlueprintFill);
        auto* cell = node->AddComponent<BluePrint_Block>();
        cell->fillRenderer = fill;
        cell->outLine = AddSprite(w, node, "outline", "blueprint_edge_00", LevelDrawOrder::kBlueprintEdge);
        return node;
    }});
}

// The wood's gloss on a win: a band of light runs across the finished shape, from its
// bottom left corner to its top right, and is gone before the slide starts.
void AddGloss(World& world, RawBlockManager* wood, Animator* animator) {
    constexpr float kStepDelay = 0.045f; // per cell along the diagonal
    constexpr float kPeak = 0.6f;
    auto shines = [wood] {
        std::vector<std::pair<RawBlock*, RectRenderer*>> out;
        for (RawBlock* cell : wood->ListRaw) {
            if (!cell->IsAvailable || !cell->visual) continue;
            if (Node* shine = cell->visual->Find("shine")) out.push_back({cell, shine->GetComponent<RectRenderer>()});
        }
        return out;
    };
    animator->AddState("RawGlossy", [&world, wood, shines](Animator& a) {
        for (const auto& entry : shines()) {
            RawBlock* cell = entry.first;
            RectRenderer* shine = entry.second;
            if (!shine) continue;
            shine->color.a = 0.0f;
            const float delay = kStepDelay * static_cast<float>(cell->Position.x + cell->Position.y - 2);
            world.GetTweens()
                .Fade(shine, kPeak, 0.12f)
                .SetDelay(0.15f + delay)
                .SetTarget(a.TweenTarget())
                .SetUpdate(TimeKind::Unscaled)
                .OnComplete([&world, shine, target = a.TweenTarget()] {
                    world.GetTweens().Fade(shine, 0.0f, 0.4f).SetEase(Ease::InQuad).SetTarget(target).SetUpdate(
                        TimeKind::Unscaled);
                });
        }
        world.DelayedCall(1.2f, [wood] { wood->Done(); }).SetTarget(a.TweenTarget()).SetLink(&wood->GetNode());
    });
    animator->AddState("RawNormal", [shines](Animator&) {
        for (auto [cell, shine] : shines()) {
            if (shine) shine->color.a = 0.0f;
        }
    });
}

// A carrier that a level's board rides in on: it waits off screen, flies to just above the
// board's home, opens its hand when the builder lets go (the board settles the last bit by
// itself) and flies off again. The hand pinches the board by an edge: the glove sits behind
// the board and the index finger in front of it, so the hand reads as holding it.
struct Carrier {
    Node* node = nullptr;
    Node* handNode = nullptr;
};

struct CarrierPlan {
    Vec3 rest;          // off screen, where it waits
    float carryTime;    // seconds from level creation to the board being let go
    float side;         // +1: comes from the left, -1: from the right (mirrored)
    int backOrder;      // the glove, just behind the board it carries
    std::function<void()> arrange; // places the board's home for this level, before anything is read
    std::function<Vec3()> spot;    // where the carrier holds still before letting go
    std::function<Vec3()> grip;    // the pinch point, relative to the carrier
};

Carrier AddCarrier(World& world, const std::string& name, CarrierPlan plan) {
    Carrier c;
    c.node = world.CreateNode(name);
    c.node->SetPosition(plan.rest);
    c.handNode = world.CreateNode("hand", c.node);
    c.handNode->SetLocalScale({plan.side, 1.0f, 1.0f});
    auto* back = c.handNode->AddComponent<SpriteRenderer>(Art("hand_carry"), plan.backOrder);
    SpriteRenderer* finger = AddSprite(world, c.handNode, "finger", "hand_finger_carry", LevelDrawOrder::kHand + 2);

    auto* animator = c.node->AddComponent<Animator>();
    Node* node = c.node;
    Node* hand = c.handNode;
    const float release = plan.carryTime - kHandDelay; // from the clip's start
    const float arrive = release - 0.35f;
    animator->AddState("HandGrab", [&world, node, hand, back, finger, plan, release, arrive](Animator& a) {
        if (plan.arrange) plan.arrange();
        node->SetPosition(plan.rest);
        hand->SetLocalPosition(plan.grip());
        back->sprite = Art("hand_carry");
        finger->sprite = Art("hand_finger_carry");
        Tweens& tweens = world.GetTweens();
        tweens.Move(node, plan.spot(), arrive).SetTarget(a.TweenTarget()).SetUpdate(TimeKind::Unscaled);
        world.DelayedCall(release, [back, finger] {
            back->sprite = Art("hand_open");
            finger->sprite = Art("hand_finger");
        }).SetTarget(a.TweenTarget()).SetLink(node);
        // Up and away, the open hand first lifting off the board.
        tweens.Move(node, plan.spot() + Vec3(-0.5f * plan.side, 0.7f, 0.0f), 0.25f)
            .SetDelay(release + 0.05f)
            .SetTarget(a.TweenTarget())
            .SetUpdate(TimeKind::Unscaled)
            .OnComplete([&world, node, plan, target = a.TweenTarget()] {
                world.GetTweens().Move(node, plan.rest, 0.7f).SetEase(Ease::InQuad).SetTarget(target).SetUpdate(
                    TimeKind::Unscaled);
            });
    });
    animator->AddState("HandGrabNormal", [node, plan](Animator&) { node->SetPosition(plan.rest); });
    auto* grab = c.node->AddComponent<HandGrab>();
    grab->animator = animator;
    grab->delay = kHandDelay;
    return c;
}

// Follows the level on the board: a new level's play area becomes the camera's view.
class LevelCamera : public Component {
public:
    GameManager* game = nullptr;

protected:
    void Update() override {
        const LevelConfig* level = game ? game->CurrentLevelConfig : nullptr;
        if (!level || level == m_Shown) return;
        m_Shown = level;
        FitCamera(GetWorld().GetCamera(), level->LevelData);
    }

private:
    const LevelConfig* m_Shown = nullptr;
};

// The worm: three pieces, their looks, the strips between them and the trailing tail.
WormController* AddWorm(World& world, RawBlockManager* wood, uint32_t groundMask, uint32_t woodMask) {
    Node* root = world.CreateNode("Worm");
    root->SetPosition(LevelLayout::kWoodOrigin);
    auto piece = [&](const char* name, GridPos start, const char* picture, int order) {
        Node* node = world.CreateNode(name, root);
        node->SetLocalPosition(CellCentre(start));
        node->AddComponent<SpriteRenderer>(Art(picture), order);
        node->AddComponent<WormPiece>(start);
        return node;
    };
    Node* tail = piece("Tail", LevelLayout::kTailStart, "worm_tail", LevelDrawOrder::kWormTail);
    Node* body = piece("Body", LevelLayout::kBodyStart, "worm_body_0", LevelDrawOrder::kWormBody);
    Node* head = piece("Head", LevelLayout::kHeadStart, "worm_head", LevelDrawOrder::kWormHead);

    auto* bodyWorm = body->AddComponent<BodyWorm>();
    bodyWorm->spr = body->GetComponent<SpriteRenderer>();
    for (int i = 0; i < 6; ++i) bodyWorm->sprites[static_cast<size_t>(i)] = Art("worm_body_" + std::to_string(i));
    auto* tailWorm = tail->AddComponent<TailWorm>();
    auto* headWorm = head->AddComponent<HeadWorm>();
    headWorm->head = head->GetComponent<SpriteRenderer>();
    headWorm->state = {Art("worm_head"), Art("worm_head_bite")};
    headWorm->eatEffect = head->AddComponent<SawdustPuff>();
    headWorm->eatEffect->chip = Art("particle");
    headWorm->eatEffect->sortingOrder = LevelDrawOrder::kChips;

    Node* echo = world.CreateNode("TailDelay", root);
    echo->SetLocalPosition(CellCentre(LevelLayout::kTailStart));
    auto* echoSprite = echo->AddComponent<SpriteRenderer>(Art("worm_tail"), LevelDrawOrder::kTailEcho);
    auto* tailDelay = echo->AddComponent<TailDelay>();
    tailDelay->mainTail = tail;
    tailDelay->spr = echoSprite;

    auto* worm = root->AddComponent<WormController>();
    worm->Head = head;
    worm->Body = body;
    worm->Tail = tail;
    worm->WP_Head = head->GetComponent<WormPiece>();
    worm->WP_Body = body->GetComponent<WormPiece>();
    worm->WP_Tail = tail->GetComponent<WormPiece>();
    worm->LayerGround = groundMask;
    worm->LayerRawBlock = woodMask;
    worm->rawBlockManager = wood;
    if (wood) wood->SetWorm(worm);
    worm->bodyWorm = bodyWorm;
    worm->tailWorm = tailWorm;
    worm->headWorm = headWorm;
    worm->tailDelay = tailDelay;
    for (auto [from, to] : {std::pair{head, body}, std::pair{body, tail}}) {
        Node* strip = world.CreateNode("LineBody", root);
        auto* line = strip->AddComponent<LineRenderer>();
        line->texture = Art("worm_strip");
        line->startWidth = line->endWidth = 76.0f / 128.0f;
        line->sortingOrder = LevelDrawOrder::kWormStrip;
        line->points.assign(2, to->Position());
        line->SetEnabled(false); // the skin below draws one strip through all three pieces
        auto* lineBody = strip->AddComponent<LineBody>();
        lineBody->line = line;
        lineBody->first = from;
        lineBody->last = to;
        worm->lineBody.push_back(lineBody);
    }

    auto* skin = root->AddComponent<WormSkin>();
    skin->head = head;
    skin->body = body;
    skin->tail = tail;
    skin->headSprite = head->GetComponent<SpriteRenderer>();
    skin->bodySprite = bodyWorm->spr;
    skin->tailSprite = tail->GetComponent<SpriteRenderer>();
    skin->echoSprite = echoSprite;
    skin->bodyPictures = bodyWorm->sprites;
    skin->strip = Art("worm_strip");
    skin->facing = worm->lineBody.front()->line;
    skin->sortingOrder = LevelDrawOrder::kWormStrip;
    skin->bodyOrder = LevelDrawOrder::kWormBody;
    skin->tailOrder = LevelDrawOrder::kWormTail;
    skin->headOrder = LevelDrawOrder::kWormHead;
    return worm;
}

HandGrabWormIn* AddFetchHand(World& world, WormController* worm) {
    Node* node = world.CreateNode("HandGrabWormIn");
    // Rest: up and off the left edge, for a worm that left to the left.
    node->SetPosition({-kFetchHandAway, LevelLayout::kWoodOrigin.y + 4.0f, 0.0f});
    auto* hand = node->AddComponent<HandGrabWormIn>();
    // The pictures ride a little above the node, so the worm it carries dangles onto the
    // bench instead of through it when the hand sets it down on its start cells.
    Node* art = world.CreateNode("art", node);
    art->SetLocalPosition({0.0f, 0.55f, 0.0f});
    hand->hand = art->AddComponent<SpriteRenderer>(Art("hand_open"), LevelDrawOrder::kHand);
    hand->wormSprite = world.CreateNode("wormSprite", art);
    hand->wormSprite->AddComponent<SpriteRenderer>(Art("hand_worm"), LevelDrawOrder::kHand + 1);
    hand->wormSprite->SetActive(false);
    hand->finger = AddSprite(world, art, "finger", "hand_finger", LevelDrawOrder::kHand + 2);
    hand->sprites = {Art("hand_open"), Art("hand_carry"), Art("hand_finger"), Art("hand_finger_carry")};
    hand->wormController = worm;
    hand->worm = worm->Body; // the hand takes the worm by its middle
    worm->handGrabWormIn = hand;
    return hand;
}

void AddScenery(World& world) {
    Camera& camera = world.GetCamera();
    camera.center = {0.0f, 0.0f};
    camera.visibleSize = {17.0f, 17.0f};
    camera.background = Color::Rgb(0x2B2118);
    camera.portraitInsets = LevelInsets::kPortrait;
    camera.landscapeInsets = LevelInsets::kLandscape;

    // The wall stands on the bench and reaches past any window's edges.
    // Stretched sideways only: the wall is boards and a soft light, and stays a wall.
    constexpr Vec2 kWallScale{9.0f, 3.6f};
    SpriteRenderer* wall = AddSprite(world, nullptr, "Background", "background", LevelDrawOrder::kBackground);
    const Vec2 art{Art("background")->size.x * kWallScale.x, Art("background")->size.y * kWallScale.y};
    wall->layer = LevelDrawOrder::kSceneryLayer;
    wall->GetNode().SetLocalScale({kWallScale.x, kWallScale.y, 1.0f});
    wall->GetNode().SetPosition({0.0f, LevelLayout::kWoodOrigin.y + 0.5f * art.y - 0.45f * art.y, 0.0f});

    // The workbench: its top edge is the floor under row 1, wider than any window; below its
    // top planks the rest of the bench is one shaded piece, however tall the window.
    Node* floor = world.CreateNode("Floor");
    const float top = LevelLayout::kWoodOrigin.y;
    for (int column = -36; column < 36; ++column) {
        for (int row = 0; row < 3; ++row) {
            AddSprite(world, floor, "plank", "floor", LevelDrawOrder::kFloor,
                      {static_cast<float>(column) + 0.5f, top - 0.5f - static_cast<float>(row), 0.0f})
                ->layer = LevelDrawOrder::kSceneryLayer;
        }
    }
    Node* under = world.CreateNode("BenchFront", floor);
    auto* front = under->AddComponent<RectRenderer>();
    front->space = DrawSpace::World;
    front->size = {72.0f, 40.0f};
    front->color = Color::Rgb(0x583720);
    front->sortingOrder = LevelDrawOrder::kFloor - 1;
    front->layer = LevelDrawOrder::kSceneryLayer;
    under->SetPosition({0.0f, top - 3.0f - 0.5f * front->size.y + 0.05f, 0.0f});

    // Row 0 is ground across everything the worm can reach.
    Node* ground = world.CreateNode("Ground");
    ground->SetLayer(Layers::NameToLayer(kGroundLayer));
    ground->SetPosition({0.0f, top - 0.5f, 0.0f});
    ground->AddComponent<Collider2D>(Vec2{60.0f, 1.0f});
}

} // namespace

const Sprite* Art(const std::string& name) {
    static const std::map<std::string, Vec2, std::less<>> sizes = [] {
        std::map<std::string, Vec2, std::less<>> m;
        for (const char* hand : {"hand_open", "hand_carry", "hand_finger", "hand_finger_carry", "hand_worm"}) m[hand] = {4.0f, 4.0f};
        m["background"] = {1080.0f / 128.0f, 1920.0f / 128.0f};
        m["particle"] = {0.25f, 0.25f};
        m["worm_strip"] = {0.5f, 76.0f / 128.0f};
        return m;
    }();
    Vec2 size{1.0f, 1.0f};
    if (auto it = sizes.find(name); it != sizes.end()) {
        size = it->second;
    } else if (name.rfind("wood_edge_", 0) == 0 || name.rfind("blueprint_edge_", 0) == 0) {
        size = {1.25f, 1.25f};
    }
    return SpriteLibrary::Get(name, size);
}

Vec3 BlueprintHome(const LevelData& d) {
    const float woodTop = LevelLayout::kWoodOrigin.y + static_cast<float>(d.Height);
    return {LevelLayout::kWoodOrigin.x, woodTop + LevelLayout::kWormHeadroom, 0.0f};
}

WorldRect LevelPlayArea(const LevelData& d) {
    const Vec3 o = LevelLayout::kWoodOrigin;
    // Columns and rows as cell edges relative to the wood's origin: cell (x, y) spans
    // x - 1 .. x and y - 1 .. y.
    float left = static_cast<float>(std::min(LevelLayout::kWormLeftColumn, 1) - 1);
    float right = static_cast<float>(std::max(LevelLayout::kWormRightColumn, d.Width));
    float bottom = -LevelLayout::kBenchShown;
    float top = static_cast<float>(d.Height) + LevelLayout::kWormHeadroom;
    const Vec3 blueprint = BlueprintHome(d) - o;
    for (GridPos p : d.ListPosBluePrintBlock) {
        left = std::min(left, blueprint.x + static_cast<float>(p.x - 1));
        right = std::max(right, blueprint.x + static_cast<float>(p.x));
        bottom = std::min(bottom, blueprint.y + static_cast<float>(p.y - 1));
        top = std::max(top, blueprint.y + static_cast<float>(p.y));
    }
    const float m = LevelLayout::kMargin;
    return {{o.x + left - m, o.y + bottom - m}, {o.x + right + m, o.y + top + m}};
}

void FitCamera(Camera& camera, const LevelData& d) {
    const WorldRect area = LevelPlayArea(d);
    camera.center = area.Centre();
    camera.visibleSize = area.Size();
}

LevelScene BuildLevelScene(World& world, std::vector<LevelConfig> normal, std::vector<LevelConfig> hard) {
    LevelScene scene;
    const uint32_t groundMask = 1u << Layers::NameToLayer(kGroundLayer);
    const uint32_t woodMask = 1u << Layers::NameToLayer(kWoodLayer);
    AddScenery(world);

    // Progress first: the managers below read it. The facade makes the one PlayerData.
    Facade* facade = world.CreateNode("Facade")->AddComponent<Facade>();
    scene.playerData = facade->PlayerData;
    scene.levelManager = world.CreateNode("LevelManager")->AddComponent<LevelManager>();
    scene.levelManager->SetPlayerData(scene.playerData);
    scene.undo = world.CreateNode("UndoManager")->AddComponent<UndoManager>();

    RegisterCellTemplates(world);
    scene.pool = world.CreateNode("CreateController")
                     ->AddComponent<CreateController>(std::vector<ObjectPoolItem>{
                         {PoolEnum::Blueprint_Block, LevelLayout::kPoolAmount, world.FindTemplate(kBlueprintTemplate)},
                         {PoolEnum::RawBlock, LevelLayout::kPoolAmount, world.FindTemplate(kWoodTemplate)}});

    // The boards.
    Node* woodNode = world.CreateNode("RawBlockManager");
    woodNode->SetPosition(LevelLayout::kWoodOrigin);
    scene.wood = woodNode->AddComponent<RawBlockManager>();
    scene.wood->sprites = EdgePictures("wood_edge");
    scene.wood->animator = woodNode->AddComponent<Animator>();
    AddGloss(world, scene.wood, scene.wood->animator);
    Node* blueprintNode = world.CreateNode("BluePrintManager");
    blueprintNode->SetPosition(LevelLayout::kBlueprintOrigin);
    scene.blueprint = blueprintNode->AddComponent<BluePrintManager>();
    scene.blueprint->sprites = EdgePictures("blueprint_edge");

    // The game manager wakes once its lists are in: it hands their sizes to the player data.
    Node* gameNode = world.CreateNode("GameManager");
    gameNode->SetActive(false);
    scene.game = gameNode->AddComponent<GameManager>();
    scene.game->ListLevel = std::move(normal);
    scene.game->ListLevelHard = std::move(hard);
    facade->GameManager = scene.game;
    facade->ConfigController = world.FindObjectOfType<ConfigController>();
    if (!facade->ConfigController) facade->ConfigController = world.CreateNode("ConfigController")->AddComponent<ConfigController>();
    facade->TutorialController = world.CreateNode("TutorialController")->AddComponent<TutorialController>();
    facade->AssetsManager = world.CreateNode("AssetsManager")->AddComponent<AssetsManager>();
    scene.game->RawBlockManager = scene.wood;
    scene.game->BluePrintManager = scene.blueprint;
    scene.hints = world.CreateNode("HintManager")->AddComponent<HintManager>();
    scene.hints->LoadMasks(scene.game->ListLevel, scene.game->ListLevelHard);
    world.CreateNode("MoveAdvisor")->AddComponent<MoveAdvisor>();

    // The carriers the boards ride in on, and their hands.
    GameManager* game = scene.game;
    BluePrintManager* blueprint = scene.blueprint;
    auto level = [game]() -> const LevelData* {
        return game->CurrentLevelConfig ? &game->CurrentLevelConfig->LevelData : nullptr;
    };
    auto woodHalf = [level] {
        const LevelData* d = level();
        return d ? Vec3(static_cast<float>(d->Width / 2), static_cast<float>(d->Height / 2), 0.0f) : Vec3(2.0f, 2.0f, 0.0f);
    };
    // Both come from the left, where the worm is not yet shown and there is always room: the
    // wood is taken by its top left corner, the blueprint by the left side of its lowest
    // cell in the first column, so the glove never leaves the screen.
    Carrier woodCarrier = AddCarrier(
        world, "WoodCarrier",
        {Vec3(-kCarrierAway, LevelLayout::kWoodOrigin.y + 6.0f, 0.0f), RawBlockManager::kCarryTime, 1.0f,
         LevelDrawOrder::kWoodFill - 1, nullptr,
         [woodHalf] { return LevelLayout::kWoodOrigin + woodHalf() + Vec3(0.0f, kCarrierLift, 0.0f); },
         [level, woodHalf] {
             const LevelData* d = level();
             const float height = d ? static_cast<float>(d->Height) : 5.0f;
             return Vec3(kPinchInset, height - 0.3f, 0.0f) - woodHalf();
         }});
    Carrier blueprintCarrier = AddCarrier(
        world, "BlueprintCarrier",
        {Vec3(-kCarrierAway, LevelLayout::kWoodOrigin.y + 14.0f, 0.0f), BluePrintManager::kCarryTime, 1.0f,
         LevelDrawOrder::kBlueprintFill - 1, [level, blueprint] {
             if (const LevelData* d = level()) blueprint->defaultPosition = BlueprintHome(*d);
         },
         [blueprint] {
             return blueprint->defaultPosition + blueprint->GetMidPoint() * 0.5f + Vec3(0.0f, kCarrierLift, 0.0f);
         },
         [blueprint] {
             GridPos cell{1, 1};
             bool any = false;
             for (const BluePrint_Block* b : blueprint->ListBlock) {
                 const GridPos p = b->Position;
                 if (!any || p.x < cell.x || (p.x == cell.x && p.y < cell.y)) cell = p;
                 any = true;
             }
             const Vec3 side{static_cast<float>(cell.x - 1) + kPinchInset, static_cast<float>(cell.y) - 0.35f, 0.0f};
             return side - blueprint->GetMidPoint() * 0.5f;
         }});
    gameNode->AddComponent<LevelCamera>()->game = game;
    scene.wood->grabPosition = woodCarrier.node;
    scene.blueprint->grabPosition = blueprintCarrier.node;
    auto* hands = gameNode->AddComponent<AnimController>();
    hands->handGrabs = {woodCarrier.node->GetComponent<HandGrab>(), blueprintCarrier.node->GetComponent<HandGrab>()};
    scene.game->animController = hands;
    scene.game->handGrab = hands->handGrabs.front();
    scene.game->cameraUI = &world.GetCamera();

    scene.worm = AddWorm(world, scene.wood, groundMask, woodMask);
    scene.game->WormController = scene.worm;
    // The board and the worm know the level only through their own small interfaces.
    scene.wood->bluePrintManager = scene.blueprint;
    scene.wood->SetWinCheck(scene.game);
    scene.worm->bluePrintManager = scene.blueprint;
    scene.worm->SetLevel(scene.game);
    scene.hand = AddFetchHand(world, scene.worm);

    gameNode->SetActive(true);
    return scene;
}

bool SceneAtRest(const LevelScene& s) {
    if (!s.game || !s.worm || !s.wood) return false;
    if (s.game->creating) return false;
    if (!s.worm->CanMove || s.worm->waitingToMove || s.worm->IsFallCheckPending() || s.worm->IsArriving()) return false;
    if (!s.game->CanMove()) return false;
    if (s.wood->IsFalling() || s.wood->IsArriving()) return false;
    if (s.blueprint && s.blueprint->IsArriving()) return false;
    return true;
}
