// The program's glyph tables by the letter each draws, for the tests that
// need a letter's teapots: where the designed word puts them, or in JSON.
// SPDX-License-Identifier: MIT
#pragma once

#include <iterator>

#include "draw/word.h"

struct GlyphTable {
    char letter;
    const GlyphOffset *begin, *end;
};

inline constexpr GlyphTable glyphTables[] = {
    {'O', std::begin(glyphO), std::end(glyphO)},
    {'V', std::begin(glyphV), std::end(glyphV)},
    {'A', std::begin(glyphA), std::end(glyphA)},
};
