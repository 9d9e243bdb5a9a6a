// The teapot word: what the program draws, teapot by teapot, against the
// designed letters.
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
#include "draw/word.h"
#include "drawn_teapots.h"
#include "scene/scene.h"

namespace {

using design::Offset;

// A teapot as the design draws it: where it stands in the view and its
// letter's colours.
struct Expected {
    std::size_t letter;
    float x, y;
    const float *ambient, *diffuse;
};

std::vector<Expected> designedTeapots()
{
    std::vector<Expected> teapots;
    for (std::size_t l = 0; l < std::size(design::letters); ++l) {
        const design::Letter &letter = design::letters[l];
        const design::Glyph &g = *design::glyphOf(letter.glyph);
        for (const Offset *at = g.offsets; at != g.offsets + g.count; ++at)
            teapots.push_back({l, letter.origin[0] + at->dx, letter.origin[1] + at->dy,
                               letter.ambient, letter.diffuse});
    }
    return teapots;
}

std::string where(const Matrix &m)
{
    std::ostringstream at;
    at << "(" << m[12] << ", " << m[13] << ", " << m[14] << ")";
    return at.str();
}

// The drawn teapots that stand in no designed place, and the designed
// places that no teapot takes, for a message.
std::string misplaced(const std::vector<DrawnTeapot> &drawn, const std::vector<Expected> &designed)
{
    const auto at = [](const DrawnTeapot &t, const Expected &e) {
        return std::fabs(t.modelview[12] - e.x) < 1e-3 && std::fabs(t.modelview[13] - e.y) < 1e-3;
    };
    std::ostringstream text;
    for (const DrawnTeapot &t : drawn)
        if (std::none_of(designed.begin(), designed.end(),
                         [&](const Expected &e) { return at(t, e); }))
            text << "\n  drawn where none is designed: " << where(t.modelview);
    for (const Expected &e : designed)
        if (std::none_of(drawn.begin(), drawn.end(),
                         [&](const DrawnTeapot &t) { return at(t, e); }))
            text << "\n  designed but not drawn: letter " << e.letter + 1 << " (" << e.x << ", "
                 << e.y << ")";
    return text.str();
}

void expectColour(const char *name, const std::array<float, 4> &drawn, const float *rgb)
{
    EXPECT_EQ(drawn, (std::array<float, 4>{rgb[0], rgb[1], rgb[2], 1.0f})) << name;
}

// drawWord, watched through the GL calls it makes: every designed teapot of
// every letter, in the letters' order and each glyph's, at its place in the
// word, in its letter's material, of the designed size and spun by the
// angle about the scene's spin axis, with the matrix stack left as it was.
TEST(Word, DrawsEveryDesignedTeapotInItsPlaceMaterialAndSpin)
{
    const std::vector<Expected> expected = designedTeapots();
    const struct {
        float angle, x, y, z;
    } spins[] = {
        {  0.0f, 0.0f, 1.0f, 0.0f},
        { 37.5f, 0.3f, 0.5f, 0.8f},
        {-90.0f, 1.1f, 0.0f, -1.0f},
    };
    for (const auto &spin : spins) {
        SCOPED_TRACE(::testing::Message() << "spun by " << spin.angle << " about (" << spin.x
                                          << ", " << spin.y << ", " << spin.z << ")");
        scene = SceneState{};
        scene.teax = spin.x;
        scene.teay = spin.y;
        scene.teaz = spin.z;
        startRecording();
        drawWord(spin.angle);
        const std::vector<DrawnTeapot> &drawn = drawnTeapots();
        EXPECT_EQ(stackDepth(), 1) << "the matrix stack is not left as it was";
        ASSERT_EQ(drawn.size(), expected.size()) << misplaced(drawn, expected);

        const Matrix turn = rotation(spin.angle, spin.x, spin.y, spin.z);
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            const DrawnTeapot &t = drawn[i];
            const Expected &e = expected[i];
            SCOPED_TRACE(::testing::Message() << "teapot " << i + 1 << ", of letter "
                                              << e.letter + 1 << " at (" << e.x << ", " << e.y
                                              << "), drawn at " << where(t.modelview));
            EXPECT_NEAR(t.modelview[12], e.x, 1e-3);
            EXPECT_NEAR(t.modelview[13], e.y, 1e-3);
            EXPECT_NEAR(t.modelview[14], 0.0, 1e-3);
            for (int k = 0; k < 12; ++k)
                EXPECT_NEAR(t.modelview[k], turn[k], 1e-5) << "spin, matrix element " << k;
            EXPECT_GT(t.depth, 1) << "drawn without a matrix of its own";
            expectColour("ambient", t.ambient, e.ambient);
            expectColour("diffuse", t.diffuse, e.diffuse);
            EXPECT_EQ(t.specular, (std::array<float, 4>{design::specular[0], design::specular[1],
                                                        design::specular[2], design::specular[3]}));
            EXPECT_EQ(t.shininess, design::shininess);
            EXPECT_EQ(t.size, design::teapotSize);
        }
        EXPECT_EQ(misplaced(drawn, expected), "");
    }
}

} // namespace
