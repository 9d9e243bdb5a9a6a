// The scene's starting values and the animation step of the main view,
// against the designed start and steps per frame.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "design.h"
#include "scene/scene.h"
#include "scene_fields.h"

namespace {

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { scene = designedStart(); }
};

// The record as the program initialises its scene before main runs.
TEST(SceneStart, StartsAsDesigned)
{
    const SceneState fresh;
    expectSameState(fresh, designedStart());
    // The views' orthographic volume spans viewSize across.
    EXPECT_EQ(viewSize, design::ortho[1] - design::ortho[0]);
    EXPECT_EQ(viewSize, design::ortho[3] - design::ortho[2]);
}

TEST(AdvanceAngle, WrapsWhenAStepReachesATurn)
{
    const float turn = design::turn;
    struct Case {
        float angle, step, after;
    };
    const Case cases[] = {
        {0.0f,        1.0f, 1.0f},
        {turn - 2.0f, 1.0f, turn - 1.0f},
        {turn - 1.0f, 1.0f, 0.0f},
        {turn - 4.0f, 2.0f, turn - 2.0f},
        {turn - 2.0f, 2.0f, 0.0f},
        {turn - 1.0f, 2.0f, 1.0f},
    };
    for (const Case &c : cases)
        EXPECT_EQ(advanceAngle(c.angle, c.step), c.after) << c.angle << " + " << c.step;
}

TEST_F(SceneTest, FirstFrameDrawsTheWordOneStepOnAndLeavesTheSpinOneStepOn)
{
    const SceneState start = designedStart();
    advanceWord();
    EXPECT_EQ(scene.wordAngle, start.wordAngle + design::wordPerFrame);
    EXPECT_EQ(scene.teaAngle, start.teaAngle);
    advanceSpin();
    EXPECT_EQ(scene.teaAngle, start.teaAngle + design::spinPerFrame);
}

TEST_F(SceneTest, FrozenWordKeepsItsAngleWhileTheTeapotsSpin)
{
    scene.wordAngle = 42.0f;
    scene.teaAngle = 0.0f;
    scene.wordFrozen = 1;
    advanceWord();
    advanceSpin();
    EXPECT_EQ(scene.wordAngle, 42.0f);
    EXPECT_EQ(scene.teaAngle, design::spinPerFrame);
}

// Unbounded single-precision angles stop changing after 2^24 frames. With the
// wrap, every one of 2^25 frames (twice that limit) still turns both angles,
// and each angle is exactly what its frame count says.
TEST_F(SceneTest, AnglesAdvanceEveryFrameForTwiceTheSinglePrecisionLimit)
{
    const long long frames = 1LL << 25;
    // Whole degrees, so that the frame counts are exact.
    const long long turn = (long long)design::turn, wordBy = (long long)design::wordPerFrame,
                    spinBy = (long long)design::spinPerFrame;
    ASSERT_EQ(float(turn), design::turn);
    ASSERT_EQ(float(wordBy), design::wordPerFrame);
    ASSERT_EQ(float(spinBy), design::spinPerFrame);
    scene.wordAngle = 0.0f;
    scene.teaAngle = 0.0f;
    scene.wordFrozen = 0;
    long long word = 0, spin = 0, stalled = -1, wrong = -1;
    for (long long n = 1; n <= frames; ++n) {
        const float wordBefore = scene.wordAngle, spinBefore = scene.teaAngle;
        advanceWord();
        advanceSpin();
        word = (word + wordBy) % turn;
        spin = (spin + spinBy) % turn;
        if (stalled < 0 && (scene.wordAngle == wordBefore || scene.teaAngle == spinBefore))
            stalled = n;
        if (wrong < 0 && (scene.wordAngle != float(word) || scene.teaAngle != float(spin)))
            wrong = n;
    }
    EXPECT_EQ(stalled, -1) << "an angle stood still in this frame";
    EXPECT_EQ(wrong, -1) << "an angle was off its frame count after this frame";
}

} // namespace
