// The status lines as text, without GL: exact lines for the values the
// controls reach, every shown number checked against its exact decimal
// rounding, and lines holding the largest floats in bounded buffers.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <random>
#include <string>

#include "design.h"
#include "draw/hud.h"
#include "exact_field.h"
#include "input/controls.h"
#include "scene/scene.h"
#include "scene_fields.h"

namespace {

// The zoom after pressing the designed key that zooms in (sign 1) or out
// (sign -1) n times from the start, through the real keyboard handler; the
// program's scene is left as it was.
float zoomAfter(int sign, int n)
{
    const design::Key key = keyThat(
        [sign](const design::Key &k) {
            return k.field && std::strcmp(k.field, "zoom") == 0 && k.by * sign > 0;
        },
        std::string("key that zooms ") + (sign > 0 ? "in" : "out"));
    const SceneState before = scene;
    scene = designedStart();
    for (int i = 0; i < n; ++i)
        keyboard(key.code, 0, 0);
    const float zoom = scene.zoom;
    scene = before;
    return zoom;
}

// A HUD line with the field labelled label showing shown in place of what it
// showed.
std::string withField(std::string text, const char *label, const std::string &shown)
{
    const std::string key = std::string(label) + " : ";
    const std::size_t at = text.find(key);
    if (at == std::string::npos)
        return "no field " + key;
    const std::size_t from = at + key.size();
    const std::size_t end = text.find(' ', text.find_first_not_of(' ', from));
    return text.replace(from, end == std::string::npos ? end : end - from, shown);
}

TEST(HudLine, ShowsEachStateAsTheExactText)
{
    const float zoomOneF = zoomAfter(1, 1);
    const float zoomTenR = zoomAfter(-1, 10);
    ASSERT_GT(zoomOneF, 1.0f);
    ASSERT_LT(zoomTenR, 0.0f);

    struct Case {
        float SceneState::*field;
        float value;
        int line;
        const char *label, *shown;
    };
    // Each case changes one field of the start state, and the line shows it
    // in that field. The x.x5 values other than x.25 and x.75 are not floats:
    // their nearest float lies on one side of the half-way point and must
    // round that way.
    const Case cases[] = {
        {nullptr,                0.0f,        0, nullptr,    nullptr},
        {nullptr,                0.0f,        1, nullptr,    nullptr},
        {&SceneState::zoom,      zoomOneF,    0, "zoom",     "  1"},
        {&SceneState::zoom,      0.5f,        0, "zoom",     "  1"},
        {&SceneState::zoom,      -0.5f,       0, "zoom",     " -1"},
        {&SceneState::zoom,      1.5f,        0, "zoom",     "  2"},
        {&SceneState::zoom,      2.5f,        0, "zoom",     "  3"},
        {&SceneState::zoom,      zoomTenR,    0, "zoom",     " -0"},
        {&SceneState::zoom,      0.49999997f, 0, "zoom",     "  0"},
        {&SceneState::zoom,      -1000.5f,    0, "zoom",     "-1001"},
        {&SceneState::teax,      1.0000001f,  0, "teax",     "1.0"},
        {&SceneState::teaz,      0.25f,       0, "teaz",     "0.3"},
        {&SceneState::teax,      -0.25f,      0, "teax",     "-0.3"},
        {&SceneState::teay,      0.75f,       0, "teay",     "0.8"},
        {&SceneState::teay,      -0.04f,      0, "teay",     "-0.0"},
        {&SceneState::Xpos,      -1.0f,       1, "Xpos",     " -1"},
        {&SceneState::Xpos,      -0.0f,       1, "Xpos",     " -0"},
        {&SceneState::Ypos,      -2.5f,       1, "Ypos",     " -3"},
        {&SceneState::Ypos,      8388607.5f,  1, "Ypos",     "8388608"},
        {&SceneState::rotOOVAx,  0.35f,       1, "rotOOVAx", "0.3"},
        {&SceneState::rotOOVAy,  0.15f,       1, "rotOOVAy", "0.2"},
        {&SceneState::rotOOVAz,  9.95f,       1, "rotOOVAz", "9.9"},
        {&SceneState::rotOOVAz,  9.975f,      1, "rotOOVAz", "10.0"},
    };
    for (const Case &c : cases) {
        SceneState s;
        if (c.field)
            s.*c.field = c.value;
        const std::string expected =
            c.field ? withField(design::hudStartLines[c.line], c.label, c.shown)
                    : design::hudStartLines[c.line];
        char text[design::textBuffer];
        const int length = formatHudLine(c.line, s, text, sizeof text);
        SCOPED_TRACE(::testing::Message() << "line " << c.line << ", value " << c.value);
        EXPECT_EQ(text, expected);
        EXPECT_EQ(length, int(expected.size()));
    }
}

// printf's "%3.0f" or "%3.1f" text of the value the HUD hands it for v.
std::string shownField(float v, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, decimals == 0 ? "%3.0f" : "%3.1f", hudShown(v, decimals));
    return text;
}

// Collects disagreements between the field text and the exact rounding,
// keeping the first few for the failure message.
struct Mismatches {
    long checked = 0, count = 0;
    std::string first;

    void check(float v, int decimals)
    {
        ++checked;
        const std::string want = exactField(v, decimals), got = shownField(v, decimals);
        if (got == want)
            return;
        if (++count <= 10) {
            char value[64];
            std::snprintf(value, sizeof value, "%.9g", double(v));
            first += std::string("\n  ") + value + " with " + std::to_string(decimals) +
                     " decimals: shown \"" + got + "\", exact \"" + want + "\"";
        }
    }

    // A tie and the floats on either side of it.
    void checkAround(float tie, int decimals)
    {
        check(tie, decimals);
        check(std::nextafter(tie, -INFINITY), decimals);
        check(std::nextafter(tie, INFINITY), decimals);
    }
};

TEST(HudRounding, RandomFloatsShowTheirExactRounding)
{
    std::mt19937 random(20240404);
    std::uniform_real_distribution<float> axis(-2.0f, 2.0f), position(-1000.0f, 1000.0f);
    std::uniform_int_distribution<std::uint32_t> bits;
    Mismatches m;
    for (const float v : {0.0f, -0.0f, 1e-45f, -1e-45f, FLT_MIN, -FLT_MIN, FLT_MAX, -FLT_MAX}) {
        m.check(v, 0);
        m.check(v, 1);
    }
    for (int i = 0; i < 100000; ++i) {
        const std::uint32_t pattern = bits(random);
        float any;
        std::memcpy(&any, &pattern, sizeof any);
        const float values[] = {axis(random), position(random), any};
        for (const float v : values) {
            if (!std::isfinite(v))
                continue;
            m.check(v, 0);
            m.check(v, 1);
        }
    }
    EXPECT_GT(m.checked, 500000);
    EXPECT_EQ(m.count, 0) << m.first;
}

TEST(HudRounding, EveryHalfWayValueRoundsAwayFromZero)
{
    Mismatches m;
    // Whole-number fields: the ties are k + 0.5, floats only below 2^23; all
    // of them up to 2^16, then a dense stride to the top.
    for (std::int64_t k = 0; k < (1 << 23); k += k < (1 << 16) ? 1 : 193) {
        const float tie = float(k) + 0.5f;
        m.checkAround(tie, 0);
        m.checkAround(-tie, 0);
    }
    m.checkAround(8388607.5f, 0);
    // One-decimal fields: the only x.x5 ties a float holds are the odd
    // quarters (x.25, x.75), floats only below 2^22; all of them up to 2^12,
    // then a dense stride to the top.
    for (std::int64_t j = 1; j < (1 << 24); j += j < (1 << 14) ? 2 : 2 * 193) {
        const float tie = float(j) / 4;
        m.checkAround(tie, 1);
        m.checkAround(-tie, 1);
    }
    m.checkAround(4194303.75f, 1);
    EXPECT_EQ(m.count, 0) << m.first;
}

TEST(HudLine, HoldsTheLargestFloatsWholeAndNeverWritesPastAShortBuffer)
{
    const std::string max = "340282346638528859811704183484516925440";
    for (const float sign : {1.0f, -1.0f}) {
        SceneState s;
        s.Xpos = sign * FLT_MAX;
        s.Ypos = -sign * FLT_MAX;
        s.zoom = sign * FLT_MAX;
        const std::string plus = max, minus = "-" + max;
        const std::string expected[] = {
            withField(design::hudStartLines[0], "zoom", sign > 0 ? plus : minus),
            withField(withField(design::hudStartLines[1], "Xpos", sign > 0 ? plus : minus), "Ypos",
                      sign > 0 ? minus : plus),
        };
        for (int line = 0; line < int(std::size(design::hudStartLines)); ++line) {
            SCOPED_TRACE(::testing::Message() << "sign " << sign << ", line " << line);
            const std::string &whole = expected[line];

            char text[design::textBuffer];
            std::memset(text, '#', sizeof text);
            const int length = formatHudLine(line, s, text, sizeof text);
            EXPECT_LT(length, design::textBuffer);
            EXPECT_EQ(length, int(whole.size()));
            EXPECT_EQ(std::memchr(text, '\0', sizeof text), text + whole.size());
            EXPECT_EQ(std::string(text), whole);

            char roomy[4 * design::textBuffer];
            EXPECT_EQ(formatHudLine(line, s, roomy, sizeof roomy), length);
            EXPECT_STREQ(roomy, text);

            // Too short a buffer: the line is cut, terminated, and not one
            // byte past the buffer changes.
            const std::size_t guard = 32;
            for (const std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(20),
                                           whole.size(), whole.size() + 1}) {
                SCOPED_TRACE(::testing::Message() << "buffer of " << size);
                char area[design::textBuffer + guard];
                std::memset(area, '#', sizeof area);
                EXPECT_EQ(formatHudLine(line, s, area, size), length);
                const std::size_t kept = size == 0 ? 0 : std::min(size - 1, whole.size());
                EXPECT_EQ(std::string(area, kept), whole.substr(0, kept));
                if (size > 0) {
                    EXPECT_EQ(area[kept], '\0');
                }
                const std::size_t untouched = size == 0 ? 0 : kept + 1;
                EXPECT_EQ(std::string(area + untouched, size + guard - untouched),
                          std::string(size + guard - untouched, '#'));
            }
        }
    }
}

// Every designed field, set alone from the start, shows in its place in its
// line with its width and decimals, rounded as exactField rounds.
TEST(HudLine, EachDesignedFieldShowsItsValueInItsWidthAndDecimals)
{
    const float values[] = {0.25f, -0.25f, 2.5f, -2.5f, 0.96f, -0.04f, 7.75f, 123.45f, -1234.5f};
    for (const design::HudField &f : design::hudFields) {
        for (const float v : values) {
            SCOPED_TRACE(::testing::Message() << f.field << " " << v);
            SceneState s = designedStart();
            s.*sceneField(f.field) = v;
            char text[design::textBuffer];
            formatHudLine(f.line, s, text, sizeof text);
            EXPECT_EQ(text, withField(design::hudStartLines[f.line], f.field,
                                      exactField(v, f.decimals, f.width)));
        }
    }
}

} // namespace
