#pragma once
#include "engine/Math.h"
#include "engine/Render.h"

// The colours the board is drawn in, as a whole: the art itself carries the default look, and a
// palette only multiplies or replaces what is drawn over it, so every front end shows the same.
// The high-contrast palette keeps worm, wood, blueprint and the hint apart by brightness as well
// as hue, so they stay apart for players who confuse red and green (or blue and yellow).
struct Palette {
    engine::Color worm;           // multiplies every picture of the worm (and the hand's worm)
    engine::Color hint;           // the hint's fill over a cell to be eaten
    bool flatHint = false;        // the fill is a flat colour over the wood, so it can lighten it
    engine::Color thumbnailEaten; // a cell to be eaten on the level list's thumbnails
};

const Palette& DefaultPalette();
const Palette& HighContrastPalette();
// The palette the player's setting asks for (the default without player data).
const Palette& ActivePalette();

// Recolours a frame's items for `palette`; the default palette leaves them as they are.
void ApplyPalette(engine::DrawList& list, const Palette& palette);
