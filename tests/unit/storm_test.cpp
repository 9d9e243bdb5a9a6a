// A million random keys and clicks through the real handlers, interleaved
// with the animation step: the scene record stays within its ranges and the
// HUD lines always fit their buffer.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <iterator>
#include <random>

#include "design.h"
#include "draw/hud.h"
#include "input_storm.h"
#include "scene/scene.h"

namespace {

// An axis component climbs in steps of 0.1 and wraps once it is above 1.0,
// so the highest it reaches is one step from exactly 1.0.
const float axisTop = 1.1f;

bool within(float v, float low, float high)
{
    return v >= low && v <= high;
}

::testing::AssertionResult keepsItsRanges(const SceneState &s)
{
    const float spin[] = {s.teax, s.teay, s.teaz};
    const float word[] = {s.rotOOVAx, s.rotOOVAy, s.rotOOVAz};
    for (float v : spin)
        if (!within(v, -1.0f, axisTop))
            return ::testing::AssertionFailure() << "spin axis component " << v;
    for (float v : word)
        if (!within(v, 0.0f, axisTop))
            return ::testing::AssertionFailure() << "word axis component " << v;
    if (s.wordFrozen != 0 && s.wordFrozen != 1)
        return ::testing::AssertionFailure() << "wordFrozen " << s.wordFrozen;
    if (!(s.teaAngle >= 0.0f && s.teaAngle < design::turn))
        return ::testing::AssertionFailure() << "teaAngle " << s.teaAngle;
    if (!(s.wordAngle >= 0.0f && s.wordAngle < design::turn))
        return ::testing::AssertionFailure() << "wordAngle " << s.wordAngle;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult hudLinesFit(const SceneState &s)
{
    char text[design::textBuffer];
    for (int line = 0; line < int(std::size(design::hudStartLines)); ++line) {
        const int length = formatHudLine(line, s, text, sizeof text);
        if (length < 0 || length >= int(sizeof text))
            return ::testing::AssertionFailure() << "HUD line " << line << " needs " << length;
    }
    return ::testing::AssertionSuccess();
}

TEST(InputStorm, AMillionRandomEventsKeepTheSceneInRangeAndTheHudWhole)
{
    scene = SceneState{};
    const unsigned seed = 20240607;
    std::mt19937 random(seed);
    std::bernoulli_distribution frameFollows(0.25);
    const long events = 1000000;
    for (long i = 0; i < events; ++i) {
        sendRandomInput(random);
        if (frameFollows(random)) {
            advanceWord();
            advanceSpin();
        }
        ASSERT_TRUE(keepsItsRanges(scene)) << "event " << i << ", seed " << seed;
        ASSERT_TRUE(hudLinesFit(scene)) << "event " << i << ", seed " << seed;
    }
}

} // namespace
