#include "platform/sdl/GameScene.h"

#include <memory>
#include <string>

#include "board/RawBlockManager.h"
#include "engine/Log.h"
#include "engine/Render.h"
#include "flow/GameManager.h"
#include "flow/IScreens.h"
#include "flow/LevelScene.h"
#include "platform/sdl/BuiltinLevels.h"
#include "platform/store/AssetDir.h"
#include "progress/PlayerData.h"
#include "worm/WormController.h"

namespace sawdust {

using namespace engine;

namespace {

// Held Space undoes at most this often.
constexpr float kUndoGap = 0.1f;
// A won level's boards leave the screen this far to the right, in this many seconds.
constexpr float kLeaveDistance = 30.0f;
constexpr float kLeaveTime = 0.45f;

const Color kInk = Color::Rgb(0x5A3216);     // the wood's dark border
const Color kCream = Color::Rgb(0xFFF4E0);
const Color kAmber = Color::Rgb(0xE8872E);

TextRenderer* AddLabel(World& world, Node* parent, const char* name, Vec2 at, float size, Color color, bool bold,
                       int order) {
    Node* node = world.CreateNode(name, parent);
    node->SetLocalPosition(Vec3(at));
    auto* text = node->AddComponent<TextRenderer>();
    text->space = DrawSpace::Screen;
    text->fontSize = size;
    text->color = color;
    text->bold = bold;
    text->sortingOrder = order;
    return text;
}

// A label with a soft light edge under it, so dark text reads on the wall and on the wood.
struct Caption {
    Node* node = nullptr;
    TextRenderer* text = nullptr;
    TextRenderer* shadow = nullptr;
    void Set(const std::string& value) {
        text->text = value;
        shadow->text = value;
    }
};

Caption AddCaption(World& world, Node* parent, const char* name, Vec2 at, float size, Color color, int order) {
    Caption c;
    c.node = world.CreateNode(name, parent);
    c.node->SetLocalPosition(Vec3(at));
    c.shadow = AddLabel(world, c.node, "shadow", {size * 0.03f, -size * 0.05f}, size, kCream.WithAlpha(0.85f), true, order);
    c.text = AddLabel(world, c.node, "text", {}, size, color, true, order + 1);
    return c;
}

// The stand-in gameplay screen: it turns keys into the game's commands and shows what the
// level flow asks to be shown. What a tap would do on a phone, a key does here.
class DesktopGameplay : public Component,
                        public IGameplayScreen,
                        public IResultScreen,
                        public IScreenManager,
                        public ILevelCaption {
public:
    DesktopGameplay(LevelScene scene, bool singleLevel) : m_Scene(scene), m_SingleLevel(singleLevel) {}

    void Build() {
        World& world = GetWorld();
        Node* root = &GetNode();
        // Design units: 1080 x 1920, origin bottom-left.
        m_Caption = AddCaption(world, root, "Caption", {540.0f, 1836.0f}, 64.0f, kInk, 100);
        m_Hard = AddCaption(world, root, "HardMark", {540.0f, 1768.0f}, 38.0f, kAmber, 100);
        m_Hard.Set("HARD");
        m_Hard.node->SetActive(false);

        // The key help sits on the bench, light on the dark wood; small enough to fit the
        // narrowest canvas (1080 wide).
        m_Help = AddLabel(world, root, "KeyHelp", {540.0f, 58.0f}, 27.0f, kCream.WithAlpha(0.9f), false, 100);
        m_Help->text = "\xE2\x86\x90 \xE2\x86\x91 \xE2\x86\x92 \xE2\x86\x93  move     Space  undo     R  restart     "
                       "N / P  level     Esc  quit";

        m_Banner = AddCaption(world, root, "WellDone", {540.0f, 1540.0f}, 120.0f, kInk, 102);
        m_Banner.Set("Well done!");
        m_Banner.node->SetActive(false);
    }

    // Keeps the labels on the window's edges: the caption under the top, the key help on the
    // bottom, centred across.
    void Layout(Vec2 canvas) {
        const float mid = 0.5f * canvas.x;
        m_Caption.node->SetLocalPosition({mid, canvas.y - 84.0f, 0.0f});
        m_Hard.node->SetLocalPosition({mid, canvas.y - 152.0f, 0.0f});
        m_Banner.node->SetLocalPosition({mid, canvas.y - 380.0f, 0.0f});
        m_Help->GetNode().SetLocalPosition({mid, 58.0f, 0.0f});
    }

    // A scripted command may go in: the board is at rest, no undo or level change is still
    // under way, and the level is not won (the commands after a win are for the next level,
    // so a script can play several levels in a row).
    bool ReadyForScript() const {
        return SceneAtRest(m_Scene) && !m_BeingUndo && !m_Leaving && !m_Scene.game->win;
    }

    // The screens the level flow talks to. Sound, haptics and ads go to their stand-ins.
    void ShowLevel() override {
        m_Hard.node->SetActive(m_Scene.game->hard);
        m_Banner.node->SetActive(false);
    }
    void StartCr() override {}
    void StopCr() override {}
    void UninteractableAllButton() override {}
    void InteractableAllButton() override {}
    void SetHintCount(int32_t) override {}
    void DeactivateAllPopup() override {}
    void ShowResult() override {
        Node* banner = m_Banner.node;
        banner->SetActive(true);
        banner->SetLocalScale({0.2f, 0.2f, 1.0f});
        GetWorld().GetTweens().Scale(banner, 1.0f, 0.35f).SetEase(Ease::OutBack).SetUpdate(TimeKind::Unscaled);
    }
    void RevealResultButtons() override {}

    // ILevelCaption: every read of the current level rewrites it.
    void SetLevelCaption(const std::string& text) override {
        if (m_Caption.text) m_Caption.Set(text);
    }

protected:
    void Awake() override {
        Screens::Install(static_cast<IGameplayScreen*>(this));
        Screens::Install(static_cast<IResultScreen*>(this));
        Screens::Install(static_cast<IScreenManager*>(this));
        m_Scene.playerData->SetLevelCaption(this);
    }

    void Update() override {
        const Input& input = GetWorld().GetInput();
        // In this order, each on its own, as the gameplay screen reads them.
        if (input.GetKeyDown(Key::Down)) m_Scene.worm->Move(MOVE_DIRECTION::DOWN);
        if (input.GetKeyDown(Key::Up)) m_Scene.worm->Move(MOVE_DIRECTION::UP);
        if (input.GetKeyDown(Key::Right)) m_Scene.worm->Move(MOVE_DIRECTION::RIGHT);
        if (input.GetKeyDown(Key::Left)) m_Scene.worm->Move(MOVE_DIRECTION::LEFT);
        if (input.GetKey(Key::Space)) OnUndo();
        if (input.GetKeyDown(Key::R)) OnReset();
        if (input.GetKeyDown(Key::N)) Skip(+1);
        if (input.GetKeyDown(Key::P)) Skip(-1);

        GameManager* game = m_Scene.game;
        if (game->win && game->Stage() == GameManager::WinStage::Revealed && !game->creating && !m_Leaving) Leave();
    }

private:
    // After a win: the finished piece, worm and all, goes off to the right, and the next
    // level comes in from the left.
    void Leave() {
        m_Leaving = true;
        Tweens& tweens = GetWorld().GetTweens();
        for (Node* node : {&m_Scene.wood->GetNode(), &m_Scene.blueprint->GetNode()}) {
            tweens.Move(node, node->Position() + Vec3(kLeaveDistance, 0.0f, 0.0f), kLeaveTime)
                .SetEase(Ease::InBack)
                .SetUpdate(TimeKind::Unscaled);
        }
        GetWorld()
            .DelayedCall(kLeaveTime,
                         [this] {
                             m_Leaving = false;
                             Skip(+1);
                         })
            .SetLink(this);
    }

    void OnUndo() {
        // During a win the undo button is locked; a key must not pull the worm off the slide.
        if (m_BeingUndo || !m_Scene.worm->CanMove || m_Scene.game->win) return;
        m_BeingUndo = true;
        m_Scene.worm->UndoMovement();
        GetWorld().DelayedCall(kUndoGap, [this] { m_BeingUndo = false; }).SetLink(this);
    }

    void OnReset() {
        if (m_Scene.game->win) return; // the reset button is locked while the win plays out
        m_Scene.game->CreateLevel(m_Scene.game->hard);
    }

    // The next (+1) or previous (-1) level of the list being played. While a level is being
    // built the request is dropped whole: moving the index alone would put the next win's
    // mark on a level that is not on the board.
    void Skip(int by) {
        GameManager* game = m_Scene.game;
        if (game->creating) return;
        if (m_Leaving || (game->win && game->Stage() != GameManager::WinStage::Revealed)) return;
        PlayerData* data = m_Scene.playerData;
        const bool hard = game->hard;
        const int32_t count = hard ? PlayerData::totalHardLevel : PlayerData::totalLevel;
        int32_t index = (hard ? data->CurrentHardLevel() : data->CurrentLevel()) + by;
        // Past the end the game manager starts the list again; before the start we wrap here.
        if (index < 0) index = count - 1;
        if (m_SingleLevel) index = 0;
        if (hard) {
            data->SetCurrentHardLevel(index);
        } else {
            data->SetCurrentLevel(index);
        }
        game->CreateLevel(hard);
    }

    LevelScene m_Scene;
    bool m_SingleLevel = false;
    bool m_BeingUndo = false;
    bool m_Leaving = false; // the finished boards are on their way out
    Caption m_Caption;
    Caption m_Hard;
    Caption m_Banner;
    TextRenderer* m_Help = nullptr;
};

} // namespace

SceneSetup BuildGameScene(World& world, const LaunchOptions& options) {
    SceneSetup setup;
    std::vector<LevelConfig> normal, hard;
    const bool singleLevel = !options.levelPath.empty();
    if (singleLevel) {
        LevelLoad loaded = LoadLevelFile(options.levelPath);
        if (!loaded) {
            setup.error = "--level: " + loaded.error;
            return setup;
        }
        normal = hard = {*loaded.level};
        // One file played on its own must not move the player's progress or marks.
        world.SetPrefs(nullptr);
        Log::Info("game: playing " + options.levelPath);
    } else {
        GameLevels levels = LoadGameLevels(platform::AssetDir() + "/levels");
        if (!levels.error.empty()) {
            setup.error = "the level pack is damaged: " + levels.error;
            return setup;
        }
        if (levels.builtinNormal || levels.builtinHard) {
            Log::Warning(std::string("game: no level files in assets/levels/") +
                         (levels.builtinNormal && levels.builtinHard ? "normal or hard"
                          : levels.builtinNormal                     ? "normal"
                                                                     : "hard") +
                         "; playing the built-in levels instead");
        }
        normal = std::move(levels.normal);
        hard = std::move(levels.hard);
    }

    const bool startHard = singleLevel ? normal.front().LevelData.hard : false;
    LevelScene scene = BuildLevelScene(world, std::move(normal), std::move(hard));
    auto* screen = world.CreateNode("pfb_Gameplay")->AddComponent<DesktopGameplay>(scene, singleLevel);
    screen->Build();
    // The stored difficulty says which list the player was last in.
    scene.game->CreateLevel(singleLevel ? startHard : scene.playerData->LevelOfDifficult() == 1);

    {
        Ref<DesktopGameplay> target(screen);
        setup.canvasChanged = [target](Vec2 canvas) {
            if (DesktopGameplay* s = target.Get()) s->Layout(canvas);
        };
    }
    {
        Ref<DesktopGameplay> target(screen);
        setup.settled = [target] { return target && target.Get()->ReadyForScript(); };
    }
    if (!options.moves.empty()) {
        // Scripted commands press the keys a player would, for one frame each, one command
        // each time the board has come to rest: U, D, L, R are the arrows, Z is Space.
        struct Script {
            std::string moves;
            size_t next = 0;
            Key held = Key::Unknown;
        };
        auto script = std::make_shared<Script>();
        script->moves = options.moves;
        Ref<DesktopGameplay> target(screen);
        setup.beforeTick = [script, target](World& w) {
            Input& input = w.GetInput();
            if (script->held != Key::Unknown) input.SetKey(script->held, false);
            script->held = Key::Unknown;
            const DesktopGameplay* s = target.Get();
            if (!s || script->next >= script->moves.size() || !s->ReadyForScript()) return;
            switch (script->moves[script->next++]) {
            case 'U': script->held = Key::Up; break;
            case 'D': script->held = Key::Down; break;
            case 'L': script->held = Key::Left; break;
            case 'R': script->held = Key::Right; break;
            default: script->held = Key::Space; break;
            }
            input.SetKey(script->held, true);
        };
    }
    return setup;
}

} // namespace sawdust
