// The glyph tables and the word layout: the rules every glyph keeps, and
// that each still reads as its own capital.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <sstream>
#include <string>

#include "design.h"
#include "draw/word.h"
#include "letter_reading.h"

namespace {

struct Glyph {
    const char *name;
    const GlyphOffset *begin, *end;
};

template <std::size_t N>
Glyph named(const char *name, const GlyphOffset (&table)[N])
{
    return {name, table, table + N};
}

// Each named for its letter.
const Glyph glyphs[] = {
    named("O", glyphO),
    named("V", glyphV),
    named("A", glyphA),
};

bool onGrid(float v)
{
    return std::fmod(v, 5.0f) == 0.0f;
}

void expectInsideTheBoxOnTheGrid(const Glyph &g)
{
    for (const GlyphOffset *at = g.begin; at != g.end; ++at) {
        SCOPED_TRACE(::testing::Message() << g.name << " (" << at->dx << ", " << at->dy << ")");
        EXPECT_GE(at->dx, 0.0f);
        EXPECT_LE(at->dx, 50.0f);
        EXPECT_LE(at->dy, 0.0f);
        EXPECT_GE(at->dy, -100.0f);
        EXPECT_TRUE(onGrid(at->dx) && onGrid(at->dy));
    }
}

// A letter reads only if its teapots do not pile up on one spot and it
// reaches the edges of its box.
void expectFillsTheBoxWithDistinctTeapots(const Glyph &g)
{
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

TEST(Glyphs, EveryTeapotStandsInsideTheBoxOnTheFiveUnitGrid)
{
    for (const Glyph &g : glyphs)
        expectInsideTheBoxOnTheGrid(g);
}

TEST(Glyphs, EachFillsItsBoxWithDistinctTeapots)
{
    for (const Glyph &g : glyphs)
        expectFillsTheBoxWithDistinctTeapots(g);
}

// What a glyph reads as: the capital its teapots look most like, and how far
// a given capital's likeness leads the best of the others (below 0 when
// another is nearer).
struct Reading {
    char nearest;
    double lead;
    std::string scores; // the five nearest capitals, for messages
};

Reading read(const Glyph &g, char letter)
{
    const std::array<double, 26> likeness = likenessToCapitals(g.begin, g.end);
    std::array<int, 26> order;
    for (int c = 0; c < 26; ++c)
        order[c] = c;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return likeness[a] > likeness[b]; });
    const int own = letter - 'A';
    const int rival = order[0] == own ? order[1] : order[0];
    std::ostringstream scores;
    scores << g.name << " reads as";
    for (int i = 0; i < 5; ++i)
        scores << " " << char('A' + order[i]) << " " << likeness[order[i]];
    return {char('A' + order[0]), likeness[own] - likeness[rival], scores.str()};
}

// How far a letter's likeness to its own capital must lead: today's glyphs
// lead by 0.24 or more, and the tables below, which read as other letters,
// trail by 0.05 or more.
constexpr double legibleLead = 0.1;

// A letter's likeness barely changes when a single teapot moves, even one
// that makes it another shape: the outline must open where its capital's
// does, and nowhere else.
void expectOpensAs(const Glyph &g, char letter)
{
    EXPECT_EQ(openings(g.begin, g.end), openings(letter))
        << g.name << " opens otherwise than the capital " << letter;
}

TEST(Legibility, EachGlyphReadsAsItsOwnCapital)
{
    for (const Glyph &g : glyphs) {
        const Reading r = read(g, g.name[0]);
        EXPECT_GE(r.lead, legibleLead) << r.scores;
        expectOpensAs(g, g.name[0]);
    }
}

// Tables that keep every rule above, each a change of one of the word's
// glyphs, that read as another capital.
const GlyphOffset openRightO[] = {
    {25,    0}, {45,   -5}, {50,  -15},
    {50,  -85}, {45,  -95}, {25, -100}, { 5,  -95}, { 0,  -75}, { 0,  -50}, { 0,  -25}, { 5,   -5},
};
const GlyphOffset squareLeftO[] = {
    { 0,    0}, {25,    0}, {45,   -5}, {50,  -25}, {50,  -50}, {50,  -75},
    {45,  -95}, {25, -100}, { 0, -100}, { 0,  -75}, { 0,  -50}, { 0,  -25},
};
const GlyphOffset spurredO[] = {
    {25,    0}, {45,   -5}, {50,  -15},
    {35,  -60}, {50,  -60}, {50,  -75}, {45,  -95}, {25, -100}, { 5,  -95}, { 0,  -75}, { 0,  -50},
    { 0,  -25}, { 5,   -5},
};
const GlyphOffset uprightV[] = {
    { 0,    0}, { 0,  -25}, { 0,  -50}, { 0,  -75},
    {10,  -95}, {25, -100}, {40,  -95},
    {50,  -75}, {50,  -50}, {50,  -25}, {50,    0},
};
const GlyphOffset stemmedV[] = {
    { 0,    0}, {10,  -20}, {20,  -40},
    {25,  -60}, {25,  -80}, {25, -100},
    {30,  -40}, {40,  -20}, {50,    0},
};
const GlyphOffset uprightA[] = {
    { 0,    0}, { 0,  -25}, { 0,  -50}, { 0,  -75}, { 0, -100},
    {50,    0}, {50,  -25}, {50,  -50}, {50,  -75}, {50, -100},
    {25,  -50},
};
const GlyphOffset upsideDownA[] = {
    {25, -100},
    {15,  -75}, {10,  -50}, { 5,  -25}, { 0,    0},
    {35,  -75}, {40,  -50}, {45,  -25}, {50,    0},
    {25,  -40},
};

// A table made from one of the word's glyphs that keeps every rule above:
// the letter it was made from and the one it reads as instead.
struct Misreading {
    Glyph glyph;
    char letter, readsAs;
};

void expectKeepsEveryRule(const Glyph &g)
{
    expectInsideTheBoxOnTheGrid(g);
    expectFillsTheBoxWithDistinctTeapots(g);
}

TEST(Legibility, TablesThatKeepTheRulesButReadAsAnotherCapitalAreRejected)
{
    const Misreading misread[] = {
        {named("O open on the right", openRightO),         'O', 'C'},
        {named("O with square left corners", squareLeftO), 'O', 'D'},
        {named("O with a spur", spurredO),                 'O', 'G'},
        {named("V with upright arms", uprightV),           'V', 'U'},
        {named("V on a stem", stemmedV),                   'V', 'Y'},
        {named("A with upright legs", uprightA),           'A', 'H'},
        {named("A upside down", upsideDownA),              'A', 'V'},
    };
    for (const Misreading &m : misread) {
        expectKeepsEveryRule(m.glyph);
        const Reading r = read(m.glyph, m.letter);
        EXPECT_LT(r.lead, legibleLead) << r.scores;
        EXPECT_EQ(r.nearest, m.readsAs) << r.scores;
    }
}

// Tables that keep every rule above and still look most like their own
// capital, each one of the word's glyphs with a single teapot moved, that
// read as another shape.
const GlyphOffset baselineBarA[] = {
    {25,    0},
    {15,  -25}, {10,  -50}, { 5,  -75}, { 0, -100},
    {35,  -25}, {40,  -50}, {45,  -75}, {50, -100},
    {25, -100},
};
const GlyphOffset pulledInO[] = {
    {25,    0}, {45,   -5}, {50,  -25}, {35,  -50}, {50,  -75}, {45,  -95},
    {25, -100}, { 5,  -95}, { 0,  -75}, { 0,  -50}, { 0,  -25}, { 5,   -5},
};

TEST(Legibility, ASingleTeapotMovedOutOfTheLettersShapeIsRejected)
{
    // Each reads as the capital whose openings it has.
    const Misreading misshapen[] = {
        {named("A with its bar on the baseline, a triangle", baselineBarA), 'A', 'O'},
        {named("O with its right side pulled in", pulledInO),              'O', 'G'},
    };
    for (const Misreading &m : misshapen) {
        expectKeepsEveryRule(m.glyph);
        const Reading r = read(m.glyph, m.letter);
        EXPECT_EQ(r.nearest, m.letter) << r.scores;
        EXPECT_NE(openings(m.glyph.begin, m.glyph.end), openings(m.letter)) << m.glyph.name;
        expectOpensAs(m.glyph, m.readsAs);
    }
}

void expectColour(const char *name, const Colour &got, const float (&expected)[3])
{
    SCOPED_TRACE(name);
    EXPECT_EQ(got.r, expected[0]);
    EXPECT_EQ(got.g, expected[1]);
    EXPECT_EQ(got.b, expected[2]);
}

// The program's word against the designed one: each letter's glyph, origin
// and colours, in drawing order.
TEST(Word, SpellsTheDesignedLettersInTheirPlacesAndColours)
{
    const struct {
        char letter;
        GlyphDrawer *drawer;
    } drawers[] = {
        {'O', drawGlyphO},
        {'V', drawGlyphV},
        {'A', drawGlyphA},
    };
    ASSERT_EQ(std::size(word), std::size(design::letters));
    for (std::size_t i = 0; i < std::size(word); ++i) {
        const design::Letter &expected = design::letters[i];
        SCOPED_TRACE(::testing::Message() << "letter " << i + 1 << ", " << expected.glyph);
        const auto drawer = std::find_if(std::begin(drawers), std::end(drawers),
                                         [&](const auto &d) { return d.letter == expected.glyph; });
        ASSERT_NE(drawer, std::end(drawers));
        EXPECT_EQ(word[i].glyph, drawer->drawer);
        EXPECT_EQ(word[i].x, expected.origin[0]);
        EXPECT_EQ(word[i].y, expected.origin[1]);
        expectColour("ambient", word[i].ambient, expected.ambient);
        expectColour("diffuse", word[i].diffuse, expected.diffuse);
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
