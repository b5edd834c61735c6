#include "platform/sdl/TestScene.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>

#include "engine/Log.h"
#include "engine/Render.h"

namespace sawdust {

using namespace engine;

namespace {

constexpr const char* kLaunchesKey = "TestSceneLaunches";
constexpr float kStepSeconds = 0.05f;

SpriteRenderer* AddSprite(World& world, const std::string& picture, Vec3 position, Node* parent = nullptr,
                          int order = 0) {
    Node* node = world.CreateNode(picture, parent);
    node->SetLocalPosition(position);
    return node->AddComponent<SpriteRenderer>(SpriteLibrary::Get(picture), order);
}

// The three pieces step together, one cell per command; a command while a step runs is dropped.
class TestWorm : public Component {
public:
    bool AtRest() const { return !m_Step.IsActive(); }

    bool Step(char command) {
        if (!AtRest()) return false;
        Vec3 step{};
        switch (command) {
        case 'U': step.y = 1.0f; break;
        case 'D': step.y = -1.0f; break;
        case 'L': step.x = -1.0f; break;
        case 'R': step.x = 1.0f; break;
        default: return false;
        }
        Node& node = GetNode();
        m_Step = GetWorld().GetTweens().LocalMove(&node, node.LocalPosition() + step, kStepSeconds).SetLink(&node);
        return true;
    }

private:
    TweenHandle m_Step;
};

// Shows that pointer and keys arrive: a marker under the pointer (larger while pressed)
// and the worm stepping on the arrow keys.
class InputEcho : public Component {
public:
    InputEcho(Node* marker, TestWorm* worm) : m_Marker(marker), m_Worm(worm) {}

protected:
    void Update() override {
        const Input& input = GetWorld().GetInput();
        if (input.PointerPosition() != m_LastPointer || input.PointerHeld()) m_PointerSeen = true;
        m_LastPointer = input.PointerPosition();
        if (Node* marker = m_Marker.Get(); marker && m_PointerSeen) {
            marker->SetActive(true);
            marker->SetLocalPosition(Vec3(input.PointerPosition()));
            const float s = input.PointerHeld() ? 90.0f : 50.0f;
            marker->SetLocalScale({s, s, 1.0f});
        }
        TestWorm* worm = m_Worm.Get();
        if (!worm) return;
        if (input.GetKeyDown(Key::Left)) worm->Step('L');
        if (input.GetKeyDown(Key::Right)) worm->Step('R');
        if (input.GetKeyDown(Key::Up)) worm->Step('U');
        if (input.GetKeyDown(Key::Down)) worm->Step('D');
    }

private:
    Ref<Node> m_Marker;
    Ref<TestWorm> m_Worm;
    Vec2 m_LastPointer{};
    bool m_PointerSeen = false; // no marker until the pointer has shown where it is
};

// A block of wood drawn as the board will be: every fill first, then every outline above.
void AddBlock(World& world, Node* block, int width, int height) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            SpriteRenderer* cell = AddSprite(world, "wood_fill", {x + 0.5f, y + 0.5f, 0.0f}, block, 0);
            if (x == 2 && y == 1) {
                world.GetTweens()
                    .Colour(cell, Color::Rgb(0xE05040), 0.8f)
                    .SetEase(Ease::InOutSine)
                    .SetLoops(-1, LoopType::Yoyo);
            }
            const int mask = (y + 1 < height ? 8 : 0) | (y > 0 ? 4 : 0) | (x > 0 ? 2 : 0) | (x + 1 < width ? 1 : 0);
            char name[16];
            std::snprintf(name, sizeof name, "wood_edge_%02d", mask);
            SpriteRenderer* edge = AddSprite(world, name, {x + 0.5f, y + 0.5f, 0.0f}, block, 1);
            edge->GetNode().SetLocalScale({1.25f, 1.25f, 1.0f});
        }
    }
}

} // namespace

SceneSetup BuildTestScene(World& world, const LaunchOptions& options) {
    SceneSetup setup;
    if (!options.levelPath.empty()) {
        // Nothing here plays a level yet, but a path that cannot be read is still a bad command line.
        if (!std::ifstream(options.levelPath)) {
            setup.error = "--level: cannot read " + options.levelPath;
            return setup;
        }
        Log::Info("test scene: " + options.levelPath + " is not played; the moves step the test worm");
    }

    // Proof that the player's store persists: each launch counts one up.
    IPreferenceStore& prefs = world.Prefs();
    const int launches = prefs.GetInt(kLaunchesKey, 0) + 1;
    prefs.SetInt(kLaunchesKey, launches);
    Log::Info("test scene: launch " + std::to_string(launches));

    // About what the puzzle needs: twelve cells across, the rest of a portrait screen in height.
    Camera& camera = world.GetCamera();
    camera.center = {0.0f, 0.0f};
    camera.visibleSize = {12.0f, 12.0f * 1920.0f / 1080.0f};
    camera.background = Color::Rgb(0x2B2118);
    Tweens& tweens = world.GetTweens();

    // The backdrop, in the world: screen-space items draw over the whole world.
    SpriteRenderer* paper = AddSprite(world, "background", {0.0f, 0.0f, 0.0f}, nullptr, -100);
    paper->GetNode().SetLocalScale({camera.visibleSize.x, camera.visibleSize.y, 1.0f});

    // A 4x3 block of wood; one cell pulses to the hint red.
    Node* block = world.CreateNode("block");
    block->SetLocalPosition({-2.0f, 0.0f, 0.0f});
    AddBlock(world, block, 4, 3);
    tweens.ShakePosition(block, 0.6f, {0.15f, 0.0f, 0.0f}).SetDelay(0.5f).SetLoops(-1);

    // The blueprint rocks on its centre, half transparent.
    Node* blueprint = world.CreateNode("blueprint");
    blueprint->SetLocalPosition({0.0f, -3.5f, 0.0f});
    blueprint->SetLocalRotation(-8.0f);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            SpriteRenderer* cell = AddSprite(world, "blueprint_cell", {x - 1.0f, y - 0.5f, 0.0f}, blueprint, -1);
            cell->color = Color::White().WithAlpha(0.8f);
        }
    }
    tweens.LocalRotate(blueprint, 8.0f, 1.5f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);

    // A bench under the worm: the floor tiles side by side, its top edge at y = 4.
    for (int x = -6; x < 6; ++x) AddSprite(world, "floor", {x + 0.5f, 3.5f, 0.0f}, nullptr, 0);

    // Heads: one spinning and breathing, one mirrored and tinted.
    SpriteRenderer* spinner = AddSprite(world, "worm_head", {4.0f, 7.5f, 0.0f}, nullptr, 2);
    tweens.LocalRotate(&spinner->GetNode(), 360.0f, 3.0f).SetEase(Ease::Linear).SetLoops(-1);
    tweens.Scale(&spinner->GetNode(), 1.6f, 0.7f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
    SpriteRenderer* mirrored = AddSprite(world, "worm_head", {-4.0f, 7.5f, 0.0f}, nullptr, 2);
    mirrored->flipX = true;
    mirrored->color = Color::Rgb(0x9FE0FF, 0.75f);

    // The worm on the bench, facing right; the arrow keys and --moves step it.
    Node* wormNode = world.CreateNode("worm");
    wormNode->SetLocalPosition({0.5f, 4.5f, 0.0f});
    AddSprite(world, "worm_tail", {-2.0f, 0.0f, 0.0f}, wormNode, 1);
    AddSprite(world, "worm_body_0", {-1.0f, 0.0f, 0.0f}, wormNode, 1);
    AddSprite(world, "worm_head", {0.0f, 0.0f, 0.0f}, wormNode, 1);
    TestWorm* worm = wormNode->AddComponent<TestWorm>();

    // An apple flies to and fro with a fading trail.
    SpriteRenderer* apple = AddSprite(world, "apple", {-4.0f, -6.0f, 0.0f}, nullptr, 3);
    auto* trail = apple->GetNode().AddComponent<TrailRenderer>();
    trail->sortingOrder = 2;
    trail->time = 0.5f;
    trail->startWidth = 0.5f;
    trail->endWidth = 0.05f;
    trail->startColor = Color::Rgb(0xFFD27A, 0.9f);
    trail->endColor = Color::Rgb(0xFF7A3A, 0.0f);
    tweens.Move(&apple->GetNode(), {4.0f, -6.0f, 0.0f}, 1.2f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);

    // A wave whose width and colour run from end to end.
    Node* waveNode = world.CreateNode("wave");
    auto* wave = waveNode->AddComponent<LineRenderer>();
    for (int i = 0; i <= 48; ++i) {
        const float x = -5.0f + 10.0f * static_cast<float>(i) / 48.0f;
        wave->points.push_back({x, -7.6f + 0.45f * std::sin(x * 1.7f), 0.0f});
    }
    wave->startWidth = 0.45f;
    wave->endWidth = 0.08f;
    wave->startColor = Color::Rgb(0xF2A541);
    wave->endColor = Color::Rgb(0x3D7BD9, 0.6f);
    wave->sortingOrder = 1;

    // The worm's connecting strip as a textured line: it tiles every half cell.
    Node* stripNode = world.CreateNode("strip");
    auto* strip = stripNode->AddComponent<LineRenderer>();
    strip->points = {{-3.0f, 2.0f, 0.0f}, {-1.0f, 2.0f, 0.0f}, {0.0f, 1.5f, 0.0f}, {2.0f, 1.5f, 0.0f}};
    strip->startWidth = strip->endWidth = 76.0f / 128.0f;
    strip->texture = SpriteLibrary::Get("worm_strip");
    strip->sortingOrder = 1;

    // Text in both spaces: the title in design units, a tilted caption in world units.
    Node* title = world.CreateNode("title");
    title->SetLocalPosition({540.0f, 1780.0f, 0.0f});
    auto* titleText = title->AddComponent<TextRenderer>();
    titleText->space = DrawSpace::Screen;
    titleText->text = "Sawdust";
    titleText->fontSize = 150.0f;
    titleText->bold = true;
    titleText->color = Color::Rgb(0x6B3E1E);
    titleText->sortingOrder = 10;

    Node* count = world.CreateNode("launches");
    count->SetLocalPosition({540.0f, 1650.0f, 0.0f});
    auto* countText = count->AddComponent<TextRenderer>();
    countText->space = DrawSpace::Screen;
    countText->text = "launch " + std::to_string(launches);
    countText->fontSize = 48.0f;
    countText->color = Color::Rgb(0x6B3E1E, 0.8f);
    countText->sortingOrder = 10;

    Node* caption = world.CreateNode("caption");
    caption->SetLocalPosition({0.0f, -1.4f, 0.0f});
    caption->SetLocalRotation(6.0f);
    auto* captionText = caption->AddComponent<TextRenderer>();
    captionText->text = "carve me";
    captionText->fontSize = 0.7f;
    captionText->color = Color::Rgb(0x2F4F8F);
    captionText->sortingOrder = 5;

    // A translucent panel with a left-aligned hint on it.
    Node* panel = world.CreateNode("panel");
    panel->SetLocalPosition({540.0f, 110.0f, 0.0f});
    auto* panelRect = panel->AddComponent<RectRenderer>();
    panelRect->size = {1000.0f, 150.0f};
    panelRect->color = Color::Rgb(0x000000, 0.45f);
    panelRect->sortingOrder = 20;
    Node* hint = world.CreateNode("hint", panel);
    hint->SetLocalPosition({-460.0f, 0.0f, 0.0f});
    auto* hintText = hint->AddComponent<TextRenderer>();
    hintText->space = DrawSpace::Screen;
    hintText->text = "arrows move the worm · F11 full screen";
    hintText->fontSize = 46.0f;
    hintText->align = TextAlign::Left;
    hintText->sortingOrder = 21;

    // A marker under the pointer, in design units.
    SpriteRenderer* marker = AddSprite(world, "particle", {540.0f, 960.0f, 0.0f}, nullptr, 30);
    marker->space = DrawSpace::Screen;
    marker->GetNode().SetLocalScale({50.0f, 50.0f, 1.0f});
    marker->GetNode().SetActive(false);
    Node* echo = world.CreateNode("input");
    echo->AddComponent<InputEcho>(&marker->GetNode(), worm);

    // Scripted moves go in one at a time, each once the previous step has landed.
    if (!options.moves.empty()) {
        auto next = std::make_shared<size_t>(0);
        Ref<TestWorm> target(worm);
        const std::string moves = options.moves;
        setup.beforeTick = [target, next, moves](World&) {
            TestWorm* w = target.Get();
            if (!w || *next >= moves.size() || !w->AtRest()) return;
            if (w->Step(moves[*next])) ++*next;
        };
    }
    return setup;
}

} // namespace sawdust
