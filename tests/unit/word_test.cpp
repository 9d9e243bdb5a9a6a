// The glyph tables and the word layout.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

#include "draw/word.h"

namespace {

struct Glyph {
    const char *name;
    const GlyphOffset *begin, *end;
};

const Glyph glyphs[] = {
    {"O", std::begin(glyphO), std::end(glyphO)},
    {"V", std::begin(glyphV), std::end(glyphV)},
    {"A", std::begin(glyphA), std::end(glyphA)},
};

bool onGrid(float v)
{
    return std::fmod(v, 5.0f) == 0.0f;
}

TEST(Glyphs, EveryTeapotStandsInsideTheBoxOnTheFiveUnitGrid)
{
    for (const Glyph &g : glyphs) {
        for (const GlyphOffset *at = g.begin; at != g.end; ++at) {
            SCOPED_TRACE(::testing::Message() << g.name << " (" << at->dx << ", " << at->dy << ")");
            EXPECT_GE(at->dx, 0.0f);
            EXPECT_LE(at->dx, 50.0f);
            EXPECT_LE(at->dy, 0.0f);
            EXPECT_GE(at->dy, -100.0f);
            EXPECT_TRUE(onGrid(at->dx) && onGrid(at->dy));
        }
    }
}

// A letter reads only if its teapots do not pile up on one spot and it
// reaches the edges of its box.
TEST(Glyphs, EachFillsItsBoxWithDistinctTeapots)
{
    for (const Glyph &g : glyphs) {
        SCOPED_TRACE(g.name);
        float left = 50, right = 0, top = -100, bottom = 0;
        for (const GlyphOffset *a = g.begin; a != g.end; ++a) {
            left = std::fmin(left, a->dx);
            right = std::fmax(right, a->dx);
            top = std::fmax(top, a->dy);
            bottom = std::fmin(bottom, a->dy);
            for (const GlyphOffset *b = a + 1; b != g.end; ++b)
                EXPECT_GE(std::hypot(a->dx - b->dx, a->dy - b->dy), 10.0f)
                    << "(" << a->dx << ", " << a->dy << ") and (" << b->dx << ", " << b->dy << ")";
        }
        EXPECT_EQ(left, 0.0f);
        EXPECT_EQ(right, 50.0f);
        EXPECT_EQ(top, 0.0f);
        EXPECT_EQ(bottom, -100.0f);
    }
}

TEST(Word, SpellsOOVAFromLeftToRightInItsFourColours)
{
    ASSERT_EQ(std::size(word), 4u);
    const struct {
        GlyphDrawer *glyph;
        float x;
        Colour ambient;
    } expected[] = {
        {drawGlyphO, -155.0f, {1.0f, 0.0f, 0.0f}},
        {drawGlyphO,  -75.0f, {1.0f, 0.0f, 0.8f}},
        {drawGlyphV,    0.0f, {0.0f, 0.0f, 1.0f}},
        {drawGlyphA,   75.0f, {0.6f, 0.6f, 0.6f}},
    };
    for (std::size_t i = 0; i < std::size(word); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(word[i].glyph, expected[i].glyph);
        EXPECT_EQ(word[i].x, expected[i].x);
        EXPECT_EQ(word[i].y, 50.0f);
        EXPECT_EQ(word[i].ambient.r, expected[i].ambient.r);
        EXPECT_EQ(word[i].ambient.g, expected[i].ambient.g);
        EXPECT_EQ(word[i].ambient.b, expected[i].ambient.b);
    }
}

// The two Os share one glyph and one diffuse colour; only their place and
// ambient colour tell them apart.
TEST(Word, BothOsShareShapeAndDiffuseColour)
{
    EXPECT_EQ(word[0].glyph, word[1].glyph);
    EXPECT_EQ(word[0].diffuse.r, word[1].diffuse.r);
    EXPECT_EQ(word[0].diffuse.g, word[1].diffuse.g);
    EXPECT_EQ(word[0].diffuse.b, word[1].diffuse.b);
    EXPECT_NE(word[0].ambient.b, word[1].ambient.b);
}

} // namespace
