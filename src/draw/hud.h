// The main view's two-line status overlay, drawn in the toolkit's stroke font
// with one display list per character code.
// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

#include "scene/scene.h"

// Size of the buffer each line is formatted into, terminator included.
constexpr std::size_t hudTextSize = 256;

// How many status lines there are, the upper one first.
constexpr int hudLineCount = 2;

// Formats status line `line` (0 upper, 1 lower) of state s into out, as
// snprintf does: never more than size bytes, always terminated, and returns
// the length the whole line has. Numbers round to the shown decimals, a value
// exactly half-way away from zero.
int formatHudLine(int line, const SceneState &s, char *out, std::size_t size);

// The value printf must be given so that its "%.*f" with this many decimals
// (0 or 1) shows v rounded to nearest, half-way away from zero.
double hudShown(float v, int decimals);

// Draws a NUL-terminated byte string at the current transform, one stroke
// character list per byte. Builds the font block in the current context the
// first time it is called.
void strokeText(const char *text);

// Draws both status lines of the current scene at the bottom left of the view.
void drawHud();
