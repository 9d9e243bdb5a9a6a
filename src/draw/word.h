// The word OOVA built from solid, lit teapots: three letter glyphs, each a
// table of teapot offsets, and the layout that places and colours the letters.
// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

// Where one teapot of a glyph stands, in view units from the glyph's
// top-left corner: dx from 0 to 50 rightwards, dy from 0 down to -100.
struct GlyphOffset {
    float dx, dy;
};

struct Colour {
    float r, g, b;
};

// How every glyph is drawn: its origin (x, y), the ambient and diffuse
// colours of its teapots, and the teapots' spin angle.
using GlyphDrawer = void(float x, float y, float ar, float ag, float ab, float dr, float dg,
                         float db, float angle);

// One letter of the word: its glyph, where the glyph's origin stands and the
// material of its teapots.
struct Letter {
    GlyphDrawer *glyph;
    float x, y;
    Colour ambient, diffuse;
};

// Sets the teapot material (ambient, diffuse, the shared specular and
// shininess), spins by angle about the scene's spin axis and draws one
// teapot. Leaves the rotation on the current matrix: the caller restores it.
void drawTeapot(float ar, float ag, float ab, float dr, float dg, float db, float angle);

// Draw one letter with its origin at (x, y), every teapot under its own
// matrix push and pop.
void drawGlyphO(float x, float y, float ar, float ag, float ab, float dr, float dg, float db,
                float angle);
void drawGlyphV(float x, float y, float ar, float ag, float ab, float dr, float dg, float db,
                float angle);
void drawGlyphA(float x, float y, float ar, float ag, float ab, float dr, float dg, float db,
                float angle);

// Draws the four letters in layout order, every teapot spun by angle.
// Leaves the matrix stack as it found it.
void drawWord(float angle);

// Straight strokes stand 25 units apart; the rounded corners of the O sit on
// the 5-unit grid. Each table runs along its strokes in drawing order. A
// teapot's body is about 15 units wide (25 from spout to handle), so the V's
// arms stay 20 apart until they meet, and the A's bar is one teapot.
inline constexpr GlyphOffset glyphO[] = {
    {25,    0}, {45,   -5}, {50,  -25}, {50,  -50}, {50,  -75}, {45,  -95},
    {25, -100}, { 5,  -95}, { 0,  -75}, { 0,  -50}, { 0,  -25}, { 5,   -5},
};

inline constexpr GlyphOffset glyphV[] = {
    { 0,    0}, { 5,  -25}, {10,  -50}, {15,  -75},
    {25, -100},
    {35,  -75}, {40,  -50}, {45,  -25}, {50,    0},
};

inline constexpr GlyphOffset glyphA[] = {
    {25,    0},
    {15,  -25}, {10,  -50}, { 5,  -75}, { 0, -100},
    {35,  -25}, {40,  -50}, {45,  -75}, {50, -100},
    {25,  -60},
};

// The word, drawn in this order.
inline constexpr Letter word[] = {
    // glyph         x     y     ambient             diffuse
    {drawGlyphO, -155.0f, 50.0f, {1.0f, 0.0f, 0.0f}, {0.6f, 0.2f, 0.0f}},
    {drawGlyphO,  -75.0f, 50.0f, {1.0f, 0.0f, 0.8f}, {0.6f, 0.2f, 0.0f}},
    {drawGlyphV,    0.0f, 50.0f, {0.0f, 0.0f, 1.0f}, {0.0f, 0.2f, 0.7f}},
    {drawGlyphA,   75.0f, 50.0f, {0.6f, 0.6f, 0.6f}, {0.2f, 0.2f, 0.2f}},
};
