// Every shipped level played twice through the real game: once with quick random input that
// does not wait for the board to rest (moves, undos and restarts land while wood is still
// falling), once with its stored solution. The state after every frame is folded into one
// digest per level, and the digests must equal those recorded from the plain implementation
// (point queries over the whole scene, cell lookups by scanning the board). Any change to what
// the rules decide, to when they decide it, or to where things are drawn shows here. Every
// frame, mid-fall included, the wood's cell index is also compared with what it replaces.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <string>

#include "board/Blocks.h"
#include "board/LevelData.h"
#include "board/RawBlockManager.h"
#include "engine/Physics.h"
#include "flow/GameManager.h"
#include "flow/LevelScene.h"
#include "platform/headless/Replay.h"
#include "worm/UndoManager.h"
#include "worm/WormController.h"
#include "platform/store/LevelFiles.h"

namespace {

using sawdust::GameReplay;

class Digest {
public:
    void Add(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            m_Hash ^= bytes[i];
            m_Hash *= 1099511628211ull;
        }
    }
    template <class T>
    void Add(T value) {
        static_assert(std::is_trivially_copyable_v<T>);
        Add(&value, sizeof value);
    }
    void Add(bool value) { Add(static_cast<uint8_t>(value ? 1 : 0)); }
    void Add(GridPos p) {
        Add(p.x);
        Add(p.y);
    }
    void Add(engine::Vec3 v) { // bit patterns: exact, and -0 differs from 0
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
    void Add(const engine::Sprite* s) {
        if (s) Add(s->name.data(), s->name.size());
        Add(static_cast<uint8_t>(0));
    }
    uint64_t Value() const { return m_Hash; }

private:
    uint64_t m_Hash = 14695981039346656037ull;
};

// Which cell of the board a collider answer names: its place in the build order, -1 for none,
// -2 for a collider that is no cell of the board.
int32_t CellIndex(const RawBlockManager& wood, const engine::Collider2D* hit) {
    if (!hit) return -1;
    const RawBlock* cell = hit->GetComponent<RawBlock>();
    for (size_t i = 0; i < wood.ListRaw.size(); ++i) {
        if (wood.ListRaw[i] == cell) return static_cast<int32_t>(i);
    }
    return -2;
}

void AddFrame(Digest& d, GameReplay& game) {
    const LevelScene& s = game.Scene();
    engine::World& world = game.World();
    const WormController& worm = *s.worm;
    d.Add(world.UnscaledTime());
    d.Add(s.game->win);
    d.Add(s.game->creating);
    d.Add(worm.CanMove);
    d.Add(worm.waitingToMove);
    d.Add(worm.IsFallCheckPending());
    d.Add(worm.direction.x);
    d.Add(worm.direction.y);
    d.Add(static_cast<uint32_t>(s.undo->movementDatas.size()));
    for (const WormPiece* piece : {worm.WP_Head, worm.WP_Body, worm.WP_Tail}) d.Add(piece->PosInMap);
    for (const engine::Node* node : {worm.Head, worm.Body, worm.Tail}) d.Add(node->Position());
    d.Add(s.wood->GetNode().Position());
    for (const RawBlock* cell : s.wood->ListRaw) {
        d.Add(cell->Position);
        d.Add(cell->IsAvailable);
        d.Add(cell->CanEat);
        d.Add(cell->GetNode().ActiveSelf());
        d.Add(cell->GetNode().LocalPosition());
        d.Add(cell->visual->LocalPosition());
        d.Add(cell->outLine->sprite);
    }
    for (const BluePrint_Block* cell : s.blueprint->ListBlock) d.Add(cell->outLine->sprite);
    // What the worm's next step would find, in each direction.
    const engine::Vec3 head = worm.Head->Position();
    for (MOVE_DIRECTION dir : {MOVE_DIRECTION::UP, MOVE_DIRECTION::DOWN, MOVE_DIRECTION::LEFT, MOVE_DIRECTION::RIGHT}) {
        const GridPos step = StepOf(dir);
        const engine::Vec2 at{head.x + static_cast<float>(step.x), head.y + static_cast<float>(step.y)};
        d.Add(CellIndex(*s.wood, world.OverlapPoint(at, worm.LayerRawBlock)));
        d.Add(world.OverlapPoint(at, worm.LayerGround) != nullptr);
    }
}

// The wood's index against what it replaces: the scene's point query and a scan of the cells.
void ExpectIndexAgrees(GameReplay& game, const engine::Vec2& at, GridPos cell) {
    const LevelScene& s = game.Scene();
    const uint32_t mask = s.worm->LayerRawBlock;
    const engine::Collider2D* hit = game.World().OverlapPoint(at, mask);
    const RawBlock* expected = hit ? hit->GetComponent<RawBlock>() : nullptr;
    ASSERT_EQ(s.wood->CellAtPoint(at, mask), expected) << "at " << at.x << "," << at.y << ", "
                                                       << game.World().UnscaledTime() << " s";
    const RawBlock* scanned = nullptr;
    for (const RawBlock* c : s.wood->ListRaw) {
        if (c->IsAvailable && c->Position == cell) {
            scanned = c;
            break;
        }
    }
    ASSERT_EQ(s.wood->GetRawBlockAvailableByPosition(cell), scanned) << cell.x << "," << cell.y;
}

void CheckIndex(GameReplay& game, uint64_t frame) {
    if (::testing::Test::HasFailure()) return; // the first disagreement says enough
    const LevelScene& s = game.Scene();
    const engine::Vec3 head = s.worm->Head->Position();
    for (MOVE_DIRECTION dir : {MOVE_DIRECTION::UP, MOVE_DIRECTION::DOWN, MOVE_DIRECTION::LEFT, MOVE_DIRECTION::RIGHT}) {
        const GridPos step = StepOf(dir);
        const engine::Vec2 at{head.x + static_cast<float>(step.x), head.y + static_cast<float>(step.y)};
        ExpectIndexAgrees(game, at, s.worm->WP_Head->PosInMap + step);
    }
    if (frame % 5 != 0) return;
    // The whole board and a ring around it, at cell centres and, in turn, near and past the
    // colliders' edges.
    static constexpr engine::Vec2 kOffsets[] = {{0, 0}, {0.44f, -0.44f}, {-0.46f, 0.2f}, {0.2f, 0.49f}, {-0.5f, -0.5f}};
    const engine::Vec2 off = kOffsets[(frame / 5) % 5];
    const engine::Vec3 origin = s.wood->GetNode().Position();
    const int32_t w = s.wood->ListRaw.empty() ? 0 : s.game->CurrentLevelConfig->LevelData.Width;
    const int32_t h = s.wood->ListRaw.empty() ? 0 : s.game->CurrentLevelConfig->LevelData.Height;
    for (int32_t y = 0; y <= h + 1; ++y) {
        for (int32_t x = 0; x <= w + 1; ++x) {
            const engine::Vec3 c = origin + CellCentre({x, y});
            ExpectIndexAgrees(game, {c.x + off.x, c.y + off.y}, {x, y});
        }
    }
}

void Tick(Digest& d, GameReplay& game) {
    game.World().Tick(GameReplay::kFrame);
    AddFrame(d, game);
    CheckIndex(game, game.World().FrameCount());
}

// As the gameplay screen's buttons would: moves go to the worm, which gates them itself;
// undo only while the worm takes commands and the level is not won.
void Command(GameReplay& game, char letter) {
    WormController& worm = *game.Scene().worm;
    switch (letter) {
    case 'U': worm.Move(MOVE_DIRECTION::UP); break;
    case 'D': worm.Move(MOVE_DIRECTION::DOWN); break;
    case 'L': worm.Move(MOVE_DIRECTION::LEFT); break;
    case 'R': worm.Move(MOVE_DIRECTION::RIGHT); break;
    case 'Z':
        if (worm.CanMove && !game.Scene().game->win) worm.UndoMovement();
        break;
    default: break;
    }
}

constexpr int kRandomFrames = 900;

uint64_t LevelHash(const LevelConfig& level) {
    Digest d;
    d.Add(level.LevelData.Width);
    d.Add(level.LevelData.Height);
    for (GridPos p : level.LevelData.ListPosBluePrintBlock) d.Add(p);
    d.Add(level.Solution.data(), level.Solution.size());
    return d.Value();
}

uint64_t PlayLevel(const LevelConfig& level, bool& won) {
    Digest d;
    const auto seed = static_cast<uint32_t>(LevelHash(level));
    {
        GameReplay game(level, false);
        std::mt19937 rng(seed);
        for (int frame = 0; frame < kRandomFrames; ++frame) {
            const uint32_t roll = rng() % 64;
            if (roll < 20) {
                Command(game, "UDLRRLUZZD"[roll % 10]);
            } else if (roll == 20 && rng() % 8 == 0) {
                game.Scene().game->CreateLevel(level.LevelData.hard); // a restart mid-play
            }
            Tick(d, game);
        }
    }
    {
        GameReplay game(level, false);
        for (char c : level.Solution) {
            for (int guard = 0; !SceneAtRest(game.Scene()) && guard < 2000; ++guard) Tick(d, game);
            Command(game, c);
            d.Add(static_cast<uint8_t>(c));
        }
        // The win and its slide onto the blueprint.
        for (int frame = 0; frame < 240; ++frame) Tick(d, game);
        won = game.Won();
        d.Add(won);
    }
    return d.Value();
}

struct Recording {
    uint64_t level;  // the level file's content when recorded; a level changed since is not compared
    uint64_t digest; // its play
};

// Recorded from the plain implementation, one entry per level file (recorded anew when an
// undo while the fetched worm waits to show came to be refused, and when the level's rules
// came to run the scene: the cells' grouping marks went, and a restart no longer leaves the
// old level's fall checks to run while the new worm waits to show). A deliberate change to how
// the game plays (a rule, a timing, where a worm segment or a cell is put) records anew the
// table that the failing test prints.
const std::map<std::string, Recording>& Recorded() {
    static const std::map<std::string, Recording> recorded = {
        {"normal/000.json", {0x0440bb5cd1c40535ull, 0x20ca9b84f2ff4627ull}},
        {"normal/001.json", {0x3a1367bcc5306001ull, 0x8f61619d46a91dd2ull}},
        {"normal/002.json", {0x094cfe3bac90915aull, 0xa550c1a128446f6bull}},
        {"normal/003.json", {0xbbd0011fdc548bfeull, 0x144dc0b483f13ebeull}},
        {"normal/004.json", {0xeee761aae6146297ull, 0x46034c69febc995aull}},
        {"normal/005.json", {0xb26133f315a9d371ull, 0x91467ef3cbd15b4eull}},
        {"normal/006.json", {0x2e7a32e3a6d15701ull, 0x3118d2f8cfca07e2ull}},
        {"normal/007.json", {0x6f39f743fc4a8d03ull, 0xa8193359677e5bd2ull}},
        {"normal/008.json", {0x2e8bb8839036667cull, 0xb83a0fe2fffbb31cull}},
        {"normal/009.json", {0x6d7a0b93fbe41abeull, 0xbd054d78666684b1ull}},
        {"normal/011.json", {0x3281418293f40a6bull, 0x5334fd3a51b400d8ull}},
        {"normal/012.json", {0x7fbeca65fd2bf445ull, 0x117e5cc2c89b785cull}},
        {"normal/013.json", {0x376bffef14f42507ull, 0xb52f2dcb40b19e63ull}},
        {"normal/015.json", {0xd3e8eb700ffc2561ull, 0x0ced906dc45283e1ull}},
        {"normal/016.json", {0x64f33f9d92fe46c8ull, 0x849aff62fe93fc00ull}},
        {"normal/017.json", {0xa263beeb559ac75dull, 0xce033ab6658b6f93ull}},
        {"normal/018.json", {0x90f5e78997c6488bull, 0x3183d2a28473327eull}},
        {"normal/020.json", {0xe4a01c545cade142ull, 0xbc801271f48f895cull}},
        {"normal/021.json", {0xb34cd6c71281de84ull, 0x77359884b7d7206bull}},
        {"normal/022.json", {0x0dbeb534fc103d87ull, 0x3086f23d5de0f802ull}},
        {"normal/023.json", {0x05ad9e5853d8e40eull, 0x73bcbf16f2b65965ull}},
        {"normal/024.json", {0xb1779018d3bf2a85ull, 0x45557dcba43fe93full}},
        {"normal/025.json", {0x51e54bcd9dc5e957ull, 0x334f1c3cf130f09full}},
        {"normal/026.json", {0x5ad4cfbe83a3c1beull, 0xb5d5ffd8eb991df5ull}},
        {"normal/029.json", {0x435f027b714f104dull, 0x58a190ade7bc9be8ull}},
        {"normal/030.json", {0x03226af3a2f2e0eeull, 0x673e7962b95da888ull}},
        {"normal/031.json", {0x86b1cc8a836c23deull, 0x1bc9c919e02319dcull}},
        {"normal/033.json", {0xa0010161238c21a9ull, 0x520a1a107c8a3744ull}},
        {"normal/034.json", {0xd635729d65e29a05ull, 0xc1b79e837706c1eeull}},
        {"normal/036.json", {0x38eea3b373bb8144ull, 0x6778560f1d9cb344ull}},
        {"normal/037.json", {0xe8f31891c6793f7bull, 0x0391437a887ad08eull}},
        {"normal/038.json", {0x7bc3d5ac9c7d37adull, 0x870d09750dc014c6ull}},
        {"normal/040.json", {0x0bdddf1e02104fc5ull, 0x0c65bcfa23c2a2b9ull}},
        {"normal/041.json", {0x96ffadde98b2eafcull, 0xd52813b7627abf92ull}},
        {"normal/042.json", {0x6b20a68779f5491aull, 0x8018b56be0e4ee2aull}},
        {"normal/043.json", {0xaf97cd44ff4fc490ull, 0x5871d73935842251ull}},
        {"normal/044.json", {0x299546fbda1ca9a6ull, 0x577ddf78f0e43f50ull}},
        {"normal/046.json", {0x2280e9e90a68caa3ull, 0x3360e22290969456ull}},
        {"normal/047.json", {0x2c0679ab163ecc82ull, 0xe97b1bbe34969a4cull}},
        {"normal/050.json", {0x1f15ea8258fb6bd1ull, 0x551cad9309c7dffcull}},
        {"normal/051.json", {0xd5a2d2c05ad3ae7aull, 0x4f1021f10c9e42b8ull}},
        {"normal/052.json", {0x798fdd6c61e7fabbull, 0x4474624425d673b4ull}},
        {"normal/053.json", {0xcf827ae4ff5a9c00ull, 0x71ed2dc76e17927aull}},
        {"normal/054.json", {0x17f6aec29659e318ull, 0xcee38a92ffe4891aull}},
        {"normal/055.json", {0x3e5c7b549c62107full, 0x84f9c1cc2d8cffe8ull}},
        {"normal/056.json", {0x52a573c6c0750771ull, 0x577fbd08c2c1ab9full}},
        {"normal/057.json", {0x6e2a04240b905284ull, 0x1d552dd8ae765050ull}},
        {"normal/059.json", {0x210e0055c6c35264ull, 0xb8d52f35a67a1780ull}},
        {"hard/007.json", {0xbf334ce90b34e8e8ull, 0xe2bca20558d4007aull}},
        {"hard/015.json", {0x77411e56c17fbbc3ull, 0x112d30383f36d532ull}},
        {"hard/021.json", {0xa6bbfdebb398eb07ull, 0x067d0e02bae3b394ull}},
        {"hard/025.json", {0x6689dcf4dff0056dull, 0x21921661fe23592aull}},
        {"hard/027.json", {0xc431778709d5ac6eull, 0x673a73d084cd1325ull}},
        {"hard/030.json", {0x7f793f35a0a3d786ull, 0xe30cef9107c36f90ull}},
        {"hard/031.json", {0x77badeadbdec2a4aull, 0x6d0f992a186ba83dull}},
        {"hard/032.json", {0xb7ac690fe295e5e2ull, 0x650dbb1cf549a474ull}},
        {"hard/034.json", {0xac9a294625a28bddull, 0xe60884f3d4d351bcull}},
        {"hard/035.json", {0xe4d9493ba705d6a6ull, 0xfd6ce556d5af4aabull}},
        {"hard/037.json", {0x4e2a543f65cfef87ull, 0x1bfa293563650074ull}},
        {"hard/039.json", {0x65f64e33bd715a3bull, 0x87748820468eb0d3ull}},
    };
    return recorded;
}

TEST(RecordedPlay, EveryLevelPlaysFrameForFrameAsRecorded) {
    const LevelLists lists = LoadLevelLists(SAWDUST_ASSET_DIR "/levels");
    ASSERT_TRUE(lists.error.empty()) << lists.error;
    std::string fresh; // the table as it comes out now, to compare or to record
    int compared = 0;
    for (const auto* list : {&lists.normal, &lists.hard}) {
        for (const LevelConfig& level : *list) {
            const std::string name = (level.LevelData.hard ? "hard/" : "normal/") +
                                     level.source.substr(level.source.find_last_of('/') + 1);
            const uint64_t levelHash = LevelHash(level);
            bool won = false;
            const uint64_t digest = PlayLevel(level, won);
            EXPECT_TRUE(won) << name << ": the stored solution does not win";
            char line[128];
            std::snprintf(line, sizeof line, "        {\"%s\", {0x%016llxull, 0x%016llxull}},\n", name.c_str(),
                          static_cast<unsigned long long>(levelHash), static_cast<unsigned long long>(digest));
            fresh += line;
            auto it = Recorded().find(name);
            if (it == Recorded().end() || it->second.level != levelHash) continue;
            ++compared;
            EXPECT_EQ(it->second.digest, digest) << name << " plays differently from the recording";
        }
    }
    EXPECT_GT(compared, 0) << "no level of the pack is as recorded";
    if (HasFailure()) std::printf("digests now:\n%s", fresh.c_str());
}

} // namespace
