// Reads a glyph's teapots as a letter: how much they look like each of the
// 26 capitals of a standard sans-serif font.
// SPDX-License-Identifier: MIT
#pragma once

#include <array>

#include "draw/word.h"

// How much the teapots at [begin, end) look like each capital, 'A' first: a
// correlation from -1 to 1, higher the more alike.
std::array<double, 26> likenessToCapitals(const GlyphOffset *begin, const GlyphOffset *end);
