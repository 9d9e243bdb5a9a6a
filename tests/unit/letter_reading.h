// Reads a glyph's teapots as a letter: how much they look like each of the
// 26 capitals of a standard sans-serif font, and where their outline opens.
// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <string>

#include "draw/word.h"

// How much the teapots at [begin, end) look like each capital, 'A' first: a
// correlation from -1 to 1, higher the more alike.
std::array<double, 26> likenessToCapitals(const GlyphOffset *begin, const GlyphOffset *end);

// The openings of the teapots at [begin, end), or of a capital: each place
// where the outside reaches in between strokes, as the bottom of an A or the
// top of a V, at least a quarter of a teapot big. Each is named by the side
// it lies on, 'B', 'L', 'R' or 'T', in that order: "" for an O, "B" for an
// A, "R" for a G, "BT" for an H.
std::string openings(const GlyphOffset *begin, const GlyphOffset *end);
std::string openings(char capital);
