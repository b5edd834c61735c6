#include <gtest/gtest.h>

#include "board/PuzzleFixture.h"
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

} // namespace
