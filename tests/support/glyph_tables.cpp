// Prints the program's glyph tables, so that the tests of the word's GL calls
// take each teapot's offset from the program itself.
// SPDX-License-Identifier: MIT
//
//   oova_glyph_tables    {"O": [[dx, dy], ...], "V": [...], "A": [...]}, as JSON
#include <cstdio>
#include <iterator>

#include "draw/word.h"

static const struct {
    char letter;
    const GlyphOffset *begin, *end;
} glyphs[] = {
    {'O', std::begin(glyphO), std::end(glyphO)},
    {'V', std::begin(glyphV), std::end(glyphV)},
    {'A', std::begin(glyphA), std::end(glyphA)},
};

int main()
{
    const char *glyphSeparator = "";
    std::printf("{");
    for (const auto &glyph : glyphs) {
        std::printf("%s\"%c\": [", glyphSeparator, glyph.letter);
        for (const GlyphOffset *at = glyph.begin; at != glyph.end; ++at)
            std::printf("%s[%.9g, %.9g]", at == glyph.begin ? "" : ", ", double(at->dx),
                        double(at->dy));
        std::printf("]");
        glyphSeparator = ", ";
    }
    std::printf("}\n");
}
