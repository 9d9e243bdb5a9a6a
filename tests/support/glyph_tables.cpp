// Prints the program's glyph tables, so that the tests of the word's GL calls
// take each teapot's offset from the program itself.
// SPDX-License-Identifier: MIT
//
//   oova_glyph_tables    {"O": [[dx, dy], ...], "V": [...], "A": [...]}, as JSON
#include <cstdio>

#include "glyph_tables.h"

int main()
{
    const char *glyphSeparator = "";
    std::printf("{");
    for (const GlyphTable &glyph : glyphTables) {
        std::printf("%s\"%c\": [", glyphSeparator, glyph.letter);
        for (const GlyphOffset *at = glyph.begin; at != glyph.end; ++at)
            std::printf("%s[%.9g, %.9g]", at == glyph.begin ? "" : ", ", double(at->dx),
                        double(at->dy));
        std::printf("]");
        glyphSeparator = ", ";
    }
    std::printf("}\n");
}
