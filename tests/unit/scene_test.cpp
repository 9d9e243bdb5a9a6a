// The scene's starting values and the animation step of the main view.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "design.h"
#include "scene/scene.h"

namespace {

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { scene = SceneState{}; }
};

TEST_F(SceneTest, StartsUnmovedUnzoomedAndTurningAboutTheUsualAxes)
{
    const SceneState s;
    EXPECT_EQ(s.teaAngle, 0.0f);
    EXPECT_EQ(s.wordAngle, 0.0f);
    EXPECT_EQ(s.teax, 0.0f);
    EXPECT_EQ(s.teay, 1.0f);
    EXPECT_EQ(s.teaz, 0.0f);
    EXPECT_EQ(s.rotOOVAx, 0.3f);
    EXPECT_EQ(s.rotOOVAy, 0.3f);
    EXPECT_EQ(s.rotOOVAz, 1.0f);
    EXPECT_EQ(s.wordFrozen, 0);
    EXPECT_EQ(s.Xpos, 0.0f);
    EXPECT_EQ(s.Ypos, 0.0f);
    EXPECT_EQ(s.zoom, 1.0f);
    // The views' orthographic volume spans viewSize across.
    EXPECT_EQ(viewSize, design::ortho[1] - design::ortho[0]);
    EXPECT_EQ(viewSize, design::ortho[3] - design::ortho[2]);
}

TEST(AdvanceAngle, WrapsWhenAStepReaches360)
{
    struct Case {
        float angle, step, after;
    };
    const Case cases[] = {
        {  0.0f, 1.0f,   1.0f},
        {358.0f, 1.0f, 359.0f},
        {359.0f, 1.0f,   0.0f},
        {356.0f, 2.0f, 358.0f},
        {358.0f, 2.0f,   0.0f},
        {359.0f, 2.0f,   1.0f},
    };
    for (const Case &c : cases)
        EXPECT_EQ(advanceAngle(c.angle, c.step), c.after) << c.angle << " + " << c.step;
}

TEST_F(SceneTest, FirstFrameDrawsWordAngleOneAndLeavesSpinTwo)
{
    advanceWord();
    EXPECT_EQ(scene.wordAngle, 1.0f);
    EXPECT_EQ(scene.teaAngle, 0.0f);
    advanceSpin();
    EXPECT_EQ(scene.teaAngle, 2.0f);
}

TEST_F(SceneTest, FrozenWordKeepsItsAngleWhileTheTeapotsSpin)
{
    scene.wordAngle = 42.0f;
    scene.wordFrozen = 1;
    advanceWord();
    advanceSpin();
    EXPECT_EQ(scene.wordAngle, 42.0f);
    EXPECT_EQ(scene.teaAngle, 2.0f);
}

// Unbounded single-precision angles stop changing after 2^24 frames. With the
// wrap, every one of 2^25 frames (twice that limit) still turns both angles,
// and each angle is exactly what its frame count says.
TEST_F(SceneTest, AnglesAdvanceEveryFrameForTwiceTheSinglePrecisionLimit)
{
    const long long frames = 1LL << 25;
    long long word = 0, spin = 0, stalled = -1, wrong = -1;
    for (long long n = 1; n <= frames; ++n) {
        const float wordBefore = scene.wordAngle, spinBefore = scene.teaAngle;
        advanceWord();
        advanceSpin();
        word = (word + 1) % 360;
        spin = (spin + 2) % 360;
        if (stalled < 0 && (scene.wordAngle == wordBefore || scene.teaAngle == spinBefore))
            stalled = n;
        if (wrong < 0 && (scene.wordAngle != float(word) || scene.teaAngle != float(spin)))
            wrong = n;
    }
    EXPECT_EQ(stalled, -1) << "an angle stood still in this frame";
    EXPECT_EQ(wrong, -1) << "an angle was off its frame count after this frame";
}

} // namespace
