#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "board/PuzzleFixture.h"
#include "flow/LevelScene.h"
#include "worm/WormPresentation.h"

using namespace puzzletest;
using engine::Vec2;
using engine::Vec3;

namespace {

struct BodyCase {
    const char* name;
    float facingX, facingY;
    Vec2 head, body, tail;
    int picture;
    Vec2 scale; // once the pulse or shake has played out
};

TEST(WormLooks, TheBodyPictureAndItsScaleFollowTheBend) {
    const BodyCase cases[] = {
        {"head above, tail beside", 1, 1, {1, 2}, {1, 1}, {0, 1}, 4, {1, 1}},
        {"straight up", 1, 1, {1, 3}, {1, 2}, {1, 1}, 1, {1, 1}},
        {"head below, tail beside", 1, -1, {1, 0}, {1, 1}, {0, 1}, 2, {1, 1}},
        {"straight down: half a turn", 1, -1, {1, 1}, {1, 2}, {1, 3}, 1, {-1, -1}},
        {"head beside, tail below", 1, 0, {2, 2}, {1, 2}, {1, 1}, 3, {1, 1}},
        {"head beside, tail above", -1, 0, {0, 1}, {1, 1}, {1, 2}, 5, {-1, 1}},
        {"straight sideways, facing left", -1, 0, {0, 1}, {1, 1}, {2, 1}, 0, {-1, 1}},
    };
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameReplay game(Unwinnable(1, 1));
        BodyWorm* body = game.Scene().worm->bodyWorm;
        body->Change(c.facingX, c.facingY, c.head, c.body, c.tail);
        EXPECT_EQ(body->Picture(), c.picture);
        EXPECT_EQ(body->spr->sprite, body->sprites[static_cast<size_t>(c.picture)]);
        RunFor(game, 0.2);
        const Vec3 s = body->GetNode().LocalScale();
        EXPECT_NEAR(s.x, c.scale.x, 1e-5);
        EXPECT_NEAR(s.y, c.scale.y, 1e-5);
    }
}

TEST(WormLooks, TheHeadTurnsAndMirrorsWithTheFacing) {
    struct Case {
        Vec2 facing;
        float rotation, scaleX;
    };
    const Case cases[] = {{{1, 0}, 0, 1}, {{1, 1}, 90, 1}, {{1, -1}, -90, 1}, {{-1, 1}, -90, -1}, {{-1, -1}, 90, -1}};
    GameReplay game(Unwinnable(1, 1));
    WormController* worm = game.Scene().worm;
    for (const Case& c : cases) {
        worm->AnimChange(c.facing);
        EXPECT_FLOAT_EQ(worm->Head->Rotation(), c.rotation) << c.facing.x << "," << c.facing.y;
        EXPECT_FLOAT_EQ(worm->Head->LocalScale().x, c.scaleX);
        for (LineBody* strip : worm->lineBody) EXPECT_EQ(strip->line->textureScale, Vec2(1, c.facing.x));
    }
}

TEST(WormLooks, TheTailMirrorsOnlyWhenTurned) {
    GameReplay game(Unwinnable(1, 1));
    WormController* worm = game.Scene().worm;
    worm->Tail->SetRotation(0.0f);
    worm->tailWorm->Change(-1.0f);
    EXPECT_EQ(worm->Tail->LocalScale(), Vec3(1, 1, 1));
    worm->Tail->SetRotation(90.0f);
    worm->tailWorm->Change(-1.0f);
    EXPECT_EQ(worm->Tail->LocalScale(), Vec3(1, -1, 1));
    worm->tailWorm->OnReset();
    EXPECT_EQ(worm->Tail->Rotation(), 0.0f);
    EXPECT_EQ(worm->Tail->LocalScale(), Vec3(1, 1, 1));
}

TEST(WormLooks, ABiteOpensTheMouthForATenthAndPuffsSawdust) {
    GameReplay game(Unwinnable(2, 1));
    HeadWorm* head = game.Scene().worm->headWorm;
    game.Scene().worm->Move(MOVE_DIRECTION::RIGHT);
    EXPECT_TRUE(head->Biting());
    EXPECT_GT(head->eatEffect->Alive(), 0);
    RunFor(game, 0.11);
    EXPECT_FALSE(head->Biting());
    RunFor(game, 0.5);
    EXPECT_EQ(head->eatEffect->Alive(), 0); // the chips are gone again
    // A long game reuses the faded chips: bites after the first make no new nodes.
    const size_t roots = game.World().Roots().size();
    for (int bite = 0; bite < 50; ++bite) {
        head->eatEffect->Play();
        RunFor(game, 0.5);
    }
    EXPECT_EQ(game.World().Roots().size(), roots);
    head->eatEffect->Play();
    EXPECT_EQ(head->eatEffect->Tracked(), static_cast<size_t>(head->eatEffect->count));
    // A reused chip starts opaque again, though its last fade left it clear.
    int opaque = 0;
    for (const engine::DrawItem& item : game.World().BuildDrawList().items) {
        if (item.sprite == head->eatEffect->chip && item.color.a == 1.0f) ++opaque;
    }
    EXPECT_EQ(opaque, head->eatEffect->count);
    // Bites that overlap grow the pool by what is still flying, then it is reused again.
    RunFor(game, 0.1);
    head->eatEffect->Play();
    EXPECT_EQ(head->eatEffect->Tracked(), static_cast<size_t>(2 * head->eatEffect->count));
    RunFor(game, 0.5);
    head->eatEffect->Play();
    EXPECT_EQ(head->eatEffect->Tracked(), static_cast<size_t>(2 * head->eatEffect->count));
    EXPECT_EQ(head->eatEffect->Alive(), head->eatEffect->count);
}

TEST(WormLooks, TheTrailingTailHidesWhileTheWormFalls) {
    GameReplay game(Unwinnable(3, 3));
    Play(game, "RUULL");
    WormController* worm = game.Scene().worm;
    worm->Move(MOVE_DIRECTION::LEFT); // off the ledge: two cells of fall
    RunFor(game, 0.12);
    EXPECT_TRUE(worm->tailDelay->fall);
    EXPECT_EQ(worm->tailDelay->spr->color.a, 0.0f);
    ASSERT_TRUE(game.WaitForRest());
    RunFor(game, 0.05);
    EXPECT_FALSE(worm->tailDelay->fall);
    EXPECT_EQ(worm->tailDelay->spr->color.a, 1.0f);
}

// ---- the drawn worm, frame by frame ---------------------------------------------------------

float DistanceToPath(Vec2 p, const std::vector<Vec2>& path) {
    float best = 1e9f;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const Vec2 a = path[i], d = path[i + 1] - a;
        const float l2 = d.x * d.x + d.y * d.y;
        const float t = l2 > 0.0f ? std::clamp(((p.x - a.x) * d.x + (p.y - a.y) * d.y) / l2, 0.0f, 1.0f) : 0.0f;
        best = std::min(best, engine::Distance(p, a + d * t));
    }
    return best;
}

float PathLength(const std::vector<Vec2>& path, Vec2 from, Vec2 to) {
    // Along the path between the points of it nearest `from` and `to` (both on it here).
    float length = 0.0f;
    bool inside = false;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const float seg = engine::Distance(path[i], path[i + 1]);
        if (!inside && engine::Distance(path[i], from) < 1e-3f) inside = true;
        if (inside && engine::Distance(path[i], to) < 1e-3f) return length;
        if (inside) length += seg;
    }
    return length;
}

// Where a worm picture meets its neighbours, in its unit square.
std::vector<Vec2> Joins(const engine::Sprite* sprite) {
    const std::string& n = sprite->name;
    const Vec2 right{1, 0.5f}, up{0.5f, 1}, left{0, 0.5f}, down{0.5f, 0};
    if (n == "worm_head" || n == "worm_head_bite") return {left};
    if (n == "worm_tail") return {right};
    const std::vector<Vec2> body[6] = {{left, right}, {up, down}, {left, down}, {right, down}, {left, up}, {right, up}};
    if (n.rfind("worm_body_", 0) == 0) return body[n.back() - '0'];
    return {};
}

// Checks one frame as drawn: one strip from the tail through the body to the head, no
// longer than the worm between pieces, and every picture's joins on it. Returns the
// number of frames in which the worm was shown.
struct WormDrawingProbe {
    static constexpr float kOnStrip = 0.12f; // of a cell; the strip is 0.59 thick

    int shown = 0;
    int bodyShown = 0;

    void Check(GameReplay& game, const std::string& when) {
        const engine::DrawList& list = game.World().BuildDrawList();
        const WormController* worm = game.Scene().worm;
        std::vector<Vec2> strip;
        std::vector<const engine::DrawItem*> pictures;
        int strips = 0, tails = 0, heads = 0, bodies = 0;
        for (const engine::DrawItem& item : list.items) {
            if (item.space != engine::DrawSpace::World) continue;
            if (item.kind == engine::DrawItem::Kind::Line && item.sortingOrder == LevelDrawOrder::kWormStrip) {
                ++strips;
                strip.assign(list.points.begin() + item.firstPoint, list.points.begin() + item.firstPoint + item.pointCount);
            }
            if (item.kind != engine::DrawItem::Kind::Sprite || !item.sprite) continue;
            const std::string& n = item.sprite->name;
            if (n.rfind("worm_", 0) != 0) continue;
            pictures.push_back(&item);
            tails += n == "worm_tail";
            heads += n.rfind("worm_head", 0) == 0;
            bodies += n.rfind("worm_body_", 0) == 0;
        }
        if (strips == 0) {
            EXPECT_TRUE(pictures.empty()) << when << ": pieces drawn without their skin";
            return;
        }
        ++shown;
        bodyShown += bodies;
        ASSERT_EQ(strips, 1) << when;
        EXPECT_EQ(tails, 1) << when << ": one tail, never a second one";
        EXPECT_EQ(heads, 1) << when;
        EXPECT_LE(bodies, 1) << when;

        const Vec2 tail = worm->Tail->Position().XY(), body = worm->Body->Position().XY(), head = worm->Head->Position().XY();
        EXPECT_LT(engine::Distance(strip.front(), tail), 1e-3f) << when;
        EXPECT_LT(engine::Distance(strip.back(), head), 1e-3f) << when;
        EXPECT_LT(DistanceToPath(body, strip), 1e-3f) << when;
        // Neither half of the worm stretches past a cell, or folds up to much less.
        for (auto [from, to] : {std::pair{tail, body}, std::pair{body, head}}) {
            const float along = PathLength(strip, from, to);
            EXPECT_LE(along, 1.0f + 1e-3f) << when;
            EXPECT_GE(along, 0.85f) << when;
        }
        // Where the skin turns between pieces, it turns on a cell centre: the cell the
        // follower is heading into, never a short cut across another cell.
        std::vector<Vec2> path;
        game.Scene().worm->GetNode().GetComponent<WormSkin>()->Path(path);
        const Vec2 origin = worm->GetNode().Position().XY();
        for (size_t i = 1; i + 1 < path.size(); ++i) {
            const Vec2 p = path[i];
            if (engine::Distance(p, body) < 1e-4f) continue;
            const Vec2 cell{p.x - origin.x - 0.5f, p.y - origin.y - 0.5f};
            EXPECT_LT(std::fabs(cell.x - std::round(cell.x)) + std::fabs(cell.y - std::round(cell.y)), 1e-3f)
                << when << ": the skin turns at " << p.x << "," << p.y;
        }
        for (const engine::DrawItem* item : pictures) {
            for (Vec2 join : Joins(item->sprite)) {
                const Vec2 at = item->transform.Apply(join);
                EXPECT_LT(DistanceToPath(at, strip), kOnStrip)
                    << when << ": " << item->sprite->name << " joins at " << at.x << "," << at.y << " off the skin";
            }
        }
    }
};

// Runs a command and checks every frame until the board is at rest again.
void Watch(GameReplay& game, WormDrawingProbe& probe, const std::string& name, const std::function<void()>& command) {
    ASSERT_TRUE(game.WaitForRest());
    command();
    for (int frame = 0; frame < 600; ++frame) {
        probe.Check(game, name + " frame " + std::to_string(frame));
        if (::testing::Test::HasFailure()) return;
        game.World().Tick(1.0f / 120.0f);
        if (SceneAtRest(game.Scene()) && frame > 40) return;
    }
}

TEST(WormDrawing, StaysOneAnimalThroughTurnsBitesFallsUndoAndTheFetch) {
    struct Case {
        const char* name;
        int width, height;
        const char* setup; // played first
        const char* watched; // each command watched frame by frame; Z undoes
    };
    const Case cases[] = {
        // Into the block, biting, then up through it: a turn with a bite.
        {"bite and turn", 3, 3, "", "RURU"},
        // Up the side and over the top, then off the ledge: two cells of fall.
        {"fall", 3, 3, "RUUL", "LL"},
        {"undo", 3, 3, "", "RUZZ"},
        // Turned round, then off the left edge until the hand brings it back.
        {"fetch", 1, 1, "", "LLLLL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameReplay game(Unwinnable(c.width, c.height));
        Play(game, c.setup);
        WormController* worm = game.Scene().worm;
        WormDrawingProbe probe;
        for (const char* m = c.watched; *m; ++m) {
            Watch(game, probe, std::string(c.name) + " " + *m, [&, m] {
                switch (*m) {
                case 'U': worm->Move(MOVE_DIRECTION::UP); break;
                case 'D': worm->Move(MOVE_DIRECTION::DOWN); break;
                case 'L': worm->Move(MOVE_DIRECTION::LEFT); break;
                case 'R': worm->Move(MOVE_DIRECTION::RIGHT); break;
                default: worm->UndoMovement(); break;
                }
            });
            if (::testing::Test::HasFailure()) return;
        }
        EXPECT_GT(probe.shown, 40);
        EXPECT_GT(probe.bodyShown, probe.shown / 2) << "the body's picture is hardly ever shown";
    }
}

} // namespace
