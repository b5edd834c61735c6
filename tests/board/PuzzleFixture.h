#pragma once
// Small levels and a few probes for the puzzle tests. Everything runs the real game scene in
// simulated time through the headless replay.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "board/Blocks.h"
#include "board/LevelData.h"
#include "board/RawBlockManager.h"
#include "engine/Log.h"
#include "flow/GameManager.h"
#include "platform/headless/Replay.h"
#include "worm/UndoManager.h"
#include "worm/WormController.h"

namespace puzzletest {

using sawdust::GameReplay;
using Cells = std::vector<GridPos>;

// A full Width x Height block of wood with the given blueprint.
inline LevelConfig Level(int width, int height, Cells blueprint, bool hard = false) {
    LevelConfig config;
    config.LevelData.hard = hard;
    config.LevelData.Width = width;
    config.LevelData.Height = height;
    config.LevelData.ListPosBluePrintBlock = std::move(blueprint);
    config.source = "test";
    return config;
}

// A blueprint on row 0, where wood never is: nothing wins by accident.
inline LevelConfig Unwinnable(int width, int height) { return Level(width, height, {{1, 0}}); }

inline void Play(GameReplay& game, const std::string& moves) {
    for (char c : moves) ASSERT_TRUE(game.Apply(c)) << "command " << c << " of " << moves;
}

inline RawBlock* CellAt(GameReplay& game, GridPos p) {
    return game.Scene().wood->GetRawBlockAvailableByPosition(p);
}

// Takes cells away as if eaten, without a worm and without regrouping.
inline void Remove(GameReplay& game, const Cells& cells) {
    for (GridPos p : cells) {
        RawBlock* cell = CellAt(game, p);
        ASSERT_NE(cell, nullptr) << p.x << "," << p.y;
        cell->GetNode().SetActive(false);
        cell->IsAvailable = false;
    }
}

// Puts the worm's segments on the given cells (head, body, tail) at once.
inline void PlaceWorm(GameReplay& game, GridPos head, GridPos body, GridPos tail) {
    WormController* w = game.Scene().worm;
    const engine::Vec3 origin = game.Scene().wood->GetNode().Position();
    for (auto [piece, node, at] : {std::tuple{w->WP_Head, w->Head, head}, std::tuple{w->WP_Body, w->Body, body},
                                   std::tuple{w->WP_Tail, w->Tail, tail}}) {
        piece->PosInMap = at;
        node->SetPosition(origin + CellCentre(at));
    }
}

inline size_t History() { return UndoManager::Instance()->movementDatas.size(); }

// Exactly `seconds` more of simulated time, in frames of the usual length.
inline void RunFor(GameReplay& game, double seconds) {
    const double end = game.World().UnscaledTime() + seconds;
    while (game.World().UnscaledTime() < end - 1e-9) {
        const double left = end - game.World().UnscaledTime();
        game.World().Tick(static_cast<float>(std::min<double>(GameReplay::kFrame, left)));
    }
}

// Every present cell's collider and picture sit on the centre of its cell.
inline void ExpectCellsCentred(GameReplay& game) {
    for (RawBlock* cell : game.Scene().wood->ListRaw) {
        if (!cell->IsAvailable) continue;
        EXPECT_EQ(cell->GetNode().LocalPosition(), CellCentre(cell->Position)) << cell->Position.x << "," << cell->Position.y;
        EXPECT_EQ(cell->visual->LocalPosition(), engine::Vec3{}) << cell->Position.x << "," << cell->Position.y;
    }
}

inline std::string Str(GridPos p) { return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"; }
inline std::string Str(const Cells& cells) {
    std::string s;
    for (GridPos p : cells) s += Str(p);
    return s;
}

} // namespace puzzletest
