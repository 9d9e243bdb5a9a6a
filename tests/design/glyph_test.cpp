// The designed glyphs themselves, which must keep the rules of a glyph and
// read as their own capitals where broken ones do not.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "design.h"
#include "letter_reading.h"

namespace {

using design::Offset;

// A glyph's teapots under a name, for messages.
struct Glyph {
    std::string name;
    std::vector<Offset> teapots;
};

Glyph glyph(char letter)
{
    const design::Glyph &g = *design::glyphOf(letter);
    return {std::string(1, letter), {g.offsets, g.offsets + g.count}};
}

template <std::size_t N>
Glyph named(const char *name, const Offset (&table)[N])
{
    return {name, {std::begin(table), std::end(table)}};
}

constexpr float boxWidth = design::glyphBoxWidth, boxHeight = design::glyphBoxHeight,
                grid = design::glyphGrid;
// Closer than this, two teapots pile up on one spot.
constexpr float apart = 10;

bool onGrid(float v)
{
    return std::fmod(v, grid) == 0.0f;
}

void expectInsideTheBoxOnTheGrid(const Glyph &g)
{
    for (const Offset &at : g.teapots) {
        SCOPED_TRACE(::testing::Message() << g.name << " (" << at.dx << ", " << at.dy << ")");
        EXPECT_GE(at.dx, 0.0f);
        EXPECT_LE(at.dx, boxWidth);
        EXPECT_LE(at.dy, 0.0f);
        EXPECT_GE(at.dy, -boxHeight);
        EXPECT_TRUE(onGrid(at.dx) && onGrid(at.dy));
    }
}

// A letter reads only if its teapots do not pile up on one spot and it
// reaches the edges of its box.
void expectFillsTheBoxWithDistinctTeapots(const Glyph &g)
{
    SCOPED_TRACE(g.name);
    float left = boxWidth, right = 0, top = -boxHeight, bottom = 0;
    for (auto a = g.teapots.begin(); a != g.teapots.end(); ++a) {
        left = std::fmin(left, a->dx);
        right = std::fmax(right, a->dx);
        top = std::fmax(top, a->dy);
        bottom = std::fmin(bottom, a->dy);
        for (auto b = a + 1; b != g.teapots.end(); ++b)
            EXPECT_GE(std::hypot(a->dx - b->dx, a->dy - b->dy), apart)
                << "(" << a->dx << ", " << a->dy << ") and (" << b->dx << ", " << b->dy << ")";
    }
    EXPECT_EQ(left, 0.0f);
    EXPECT_EQ(right, boxWidth);
    EXPECT_EQ(top, 0.0f);
    EXPECT_EQ(bottom, -boxHeight);
}

void expectKeepsEveryRule(const Glyph &g)
{
    expectInsideTheBoxOnTheGrid(g);
    expectFillsTheBoxWithDistinctTeapots(g);
}

TEST(Glyphs, EachDesignedGlyphKeepsTheBoxTheGridAndDistinctTeapots)
{
    for (const design::Glyph &g : design::glyphs)
        expectKeepsEveryRule(glyph(g.letter));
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
    const Offset *begin = g.teapots.data(), *end = begin + g.teapots.size();
    const std::array<double, 26> likeness = likenessToCapitals(begin, end);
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

// How far a letter's likeness to its own capital must lead: the designed
// glyphs lead by 0.24 or more, and the tables below, which read as other
// letters, trail by 0.05 or more.
constexpr double legibleLead = 0.1;

std::string openingsOf(const Glyph &g)
{
    return openings(g.teapots.data(), g.teapots.data() + g.teapots.size());
}

std::size_t countersOf(const Glyph &g)
{
    return counters(g.teapots.data(), g.teapots.data() + g.teapots.size());
}

std::string straysOf(const Glyph &g, char letter)
{
    std::ostringstream found;
    for (const Offset &at : strays(g.teapots.data(), g.teapots.data() + g.teapots.size(), letter))
        found << " (" << at.dx << ", " << at.dy << ")";
    return found.str();
}

// Whether a glyph has its capital's shape, beyond looking most like it: the
// outline opens where the capital's does, it closes as many counters, and
// no teapot stands in a counter where the capital has no stroke. A single
// teapot moved, dropped or added barely changes the likeness, even where it
// makes another shape; these see it.
::testing::AssertionResult hasTheShapeOf(const Glyph &g, char letter)
{
    const std::string opens = openingsOf(g), capitalOpens = openings(letter);
    if (opens != capitalOpens)
        return ::testing::AssertionFailure() << g.name << " opens at \"" << opens
                                             << "\", the capital " << letter << " at \""
                                             << capitalOpens << "\"";
    const std::size_t closes = countersOf(g), capitalCloses = counters(letter);
    if (closes != capitalCloses)
        return ::testing::AssertionFailure() << g.name << " closes " << closes
                                             << " counters, the capital " << letter << " "
                                             << capitalCloses;
    const std::string astray = straysOf(g, letter);
    if (!astray.empty())
        return ::testing::AssertionFailure()
               << g.name << " has teapots astray from the capital's strokes:" << astray;
    return ::testing::AssertionSuccess() << g.name << " has the shape of " << letter;
}

TEST(Legibility, EachDesignedGlyphReadsAsItsOwnCapital)
{
    for (const design::Glyph &d : design::glyphs) {
        const Glyph g = glyph(d.letter);
        const Reading r = read(g, d.letter);
        EXPECT_GE(r.lead, legibleLead) << r.scores;
        EXPECT_TRUE(hasTheShapeOf(g, d.letter));
    }
}

// Tables that keep every rule above, each a change of one of the word's
// glyphs, that read as another capital.
const Offset openRightO[] = {
    {25,    0}, {45,   -5}, {50,  -15},
    {50,  -85}, {45,  -95}, {25, -100}, { 5,  -95}, { 0,  -75}, { 0,  -50}, { 0,  -25}, { 5,   -5},
};
const Offset squareLeftO[] = {
    { 0,    0}, {25,    0}, {45,   -5}, {50,  -25}, {50,  -50}, {50,  -75},
    {45,  -95}, {25, -100}, { 0, -100}, { 0,  -75}, { 0,  -50}, { 0,  -25},
};
const Offset spurredO[] = {
    {25,    0}, {45,   -5}, {50,  -15},
    {35,  -60}, {50,  -60}, {50,  -75}, {45,  -95}, {25, -100}, { 5,  -95}, { 0,  -75}, { 0,  -50},
    { 0,  -25}, { 5,   -5},
};
const Offset uprightV[] = {
    { 0,    0}, { 0,  -25}, { 0,  -50}, { 0,  -75},
    {10,  -95}, {25, -100}, {40,  -95},
    {50,  -75}, {50,  -50}, {50,  -25}, {50,    0},
};
const Offset stemmedV[] = {
    { 0,    0}, {10,  -20}, {20,  -40},
    {25,  -60}, {25,  -80}, {25, -100},
    {30,  -40}, {40,  -20}, {50,    0},
};
const Offset uprightA[] = {
    { 0,    0}, { 0,  -25}, { 0,  -50}, { 0,  -75}, { 0, -100},
    {50,    0}, {50,  -25}, {50,  -50}, {50,  -75}, {50, -100},
    {25,  -50},
};
const Offset upsideDownA[] = {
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

// The designed A's bar: its teapots on the middle column below the apex.
bool onTheBar(const Glyph &a, const Offset &at)
{
    const auto [left, right] = std::minmax_element(
        a.teapots.begin(), a.teapots.end(),
        [](const Offset &p, const Offset &q) { return p.dx < q.dx; });
    const float top = std::max_element(a.teapots.begin(), a.teapots.end(),
                                       [](const Offset &p, const Offset &q) {
                                           return p.dy < q.dy;
                                       })->dy;
    return at.dx == (left->dx + right->dx) / 2 && at.dy < top;
}

// The designed A with its bar dropped, or moved down to dy.
Glyph aWithoutItsBar()
{
    const Glyph designedA = glyph('A');
    Glyph a = designedA;
    a.name = "A without its bar";
    a.teapots.erase(std::remove_if(a.teapots.begin(), a.teapots.end(),
                                   [&](const Offset &at) { return onTheBar(designedA, at); }),
                    a.teapots.end());
    return a;
}

Glyph aWithItsBarAt(float dy, const char *name)
{
    const Glyph designedA = glyph('A');
    Glyph a = designedA;
    a.name = name;
    for (Offset &at : a.teapots)
        if (onTheBar(designedA, at))
            at.dy = dy;
    return a;
}

// The designed O with one more teapot, a share of the way from the middle
// of its bowl towards its bottom right corner, on the grid.
Glyph oWithATeapotTowardsItsCorner(float share, const char *name)
{
    Glyph o = glyph('O');
    o.name = name;
    const float middleX = boxWidth / 2, middleY = -boxHeight / 2;
    const float x = middleX + share * (boxWidth - middleX);
    const float y = middleY + share * (-boxHeight - middleY);
    o.teapots.push_back({std::round(x / grid) * grid, std::round(y / grid) * grid});
    return o;
}

// Each still looks most like its own capital, and keeps every rule above,
// but has another shape: a stroke missing, or a teapot where the capital has
// none.
TEST(Legibility, ALetterWithAStrokeMissingOrATeapotAstrayIsRejected)
{
    const Offset baselineBarA[] = {
        {25,    0},
        {15,  -25}, {10,  -50}, { 5,  -75}, { 0, -100},
        {35,  -25}, {40,  -50}, {45,  -75}, {50, -100},
        {25, -100},
    };
    const Offset pulledInO[] = {
        {25,    0}, {45,   -5}, {50,  -25}, {35,  -50}, {50,  -75}, {45,  -95},
        {25, -100}, { 5,  -95}, { 0,  -75}, { 0,  -50}, { 0,  -25}, { 5,   -5},
    };
    const struct {
        Glyph glyph;
        char letter;
    } broken[] = {
        {aWithoutItsBar(),                                                       'A'},
        {aWithItsBarAt(-boxHeight + grid, "A with its bar just above the baseline"), 'A'},
        {named("A with its bar on the baseline", baselineBarA),                   'A'},
        {oWithATeapotTowardsItsCorner(0.3f, "O with a teapot in its bowl"),       'O'},
        {oWithATeapotTowardsItsCorner(0.5f, "O with a teapot low in its bowl"),   'O'},
        {oWithATeapotTowardsItsCorner(0.7f, "O with a tail into its bowl"),       'O'},
        {named("O with its right side pulled in", pulledInO),                     'O'},
    };
    for (const auto &b : broken) {
        expectKeepsEveryRule(b.glyph);
        const Reading r = read(b.glyph, b.letter);
        EXPECT_EQ(r.nearest, b.letter) << r.scores;
        EXPECT_FALSE(hasTheShapeOf(b.glyph, b.letter));
    }
}

} // namespace
