// The keyboard and mouse handlers, called directly on the scene state against
// the designed keys and buttons: which codes and buttons act, the exact
// single-precision stepping of the axes and the zoom, the freeze flag, and
// the keys that end oova.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <GL/glut.h>

#include <algorithm>
#include <iterator>

#include "design.h"
#include "input/controls.h"
#include "scene/scene.h"
#include "scene_fields.h"

namespace {

void press(unsigned char code, int times = 1)
{
    for (int i = 0; i < times; ++i)
        keyboard(code, 17, 230);
}

bool acts(const design::Key &k)
{
    return k.exit < 0;
}

// What one press of a designed key does to a state: a step formed in double
// precision and stored as float, or the wrap once an axis component is
// above 1.0; releasing or toggling the freeze.
SceneState afterPress(SceneState s, const design::Key &k)
{
    if (k.field) {
        float &v = s.*sceneField(k.field);
        v = k.wraps && v > 1.0f ? k.wrap : float(double(v) + k.by);
    }
    if (k.releases)
        s.wordFrozen = 0;
    if (k.toggles)
        s.wordFrozen = s.wordFrozen ? 0 : 1;
    return s;
}

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override { scene = designedStart(); }
};

// A frozen state away from the start values, with one component of each axis
// about to wrap, so that every key's effect is visible in one press.
SceneState busyState()
{
    SceneState s;
    s.teaAngle = 10.0f;
    s.teax = 0.5f;
    s.teay = 1.05f;
    s.teaz = -1.0f;
    s.wordAngle = 20.0f;
    s.rotOOVAx = 0.3f;
    s.rotOOVAy = 1.1f;
    s.rotOOVAz = 1.0f;
    s.wordFrozen = 1;
    s.Xpos = 3.0f;
    s.Ypos = -2.0f;
    s.zoom = 2.5f;
    return s;
}

TEST_F(ControlsTest, EachDesignedKeyChangesOnlyItsOwnFields)
{
    for (const design::Key &k : design::keys) {
        if (!acts(k))
            continue;
        SCOPED_TRACE(::testing::Message() << "key " << k.name << ", code " << int(k.code));
        scene = busyState();
        press(k.code);
        expectSameState(scene, afterPress(busyState(), k));
    }
}

// Upper case, digits, controls, Delete and the codes above 127 alike.
TEST_F(ControlsTest, EveryOtherCodeLeavesTheWholeStateUnchanged)
{
    for (int code = 0; code < 256; ++code) {
        if (std::any_of(std::begin(design::keys), std::end(design::keys),
                        [code](const design::Key &k) { return k.code == code; }))
            continue;
        SCOPED_TRACE(::testing::Message() << "code " << code);
        scene = busyState();
        press(static_cast<unsigned char>(code));
        expectSameState(scene, busyState());
    }
}

// Press after press from the start, through two wraps of every axis: the
// twelfth press of a spin-axis step from 1.0 lands on 7.30156913e-08, not
// on 0 and not on the 7.4505806e-08 of single-precision sums.
TEST_F(ControlsTest, AxesAndZoomStepFloatForFloatFromTheStart)
{
    const int presses = 25;
    for (const design::Key &k : design::keys) {
        if (!k.field)
            continue;
        scene = designedStart();
        SceneState expected = designedStart();
        for (int n = 1; n <= presses; ++n) {
            press(k.code);
            expected = afterPress(expected, k);
            ASSERT_EQ(scene.*sceneField(k.field), expected.*sceneField(k.field))
                << "key " << k.name << ", press " << n;
        }
    }
}

TEST_F(ControlsTest, TenZoomOutStepsFromTheStartStopJustBelowZero)
{
    const design::Key out = keyThat([](const design::Key &k) {
        return k.field && std::string(k.field) == "zoom" && k.by < 0;
    });
    press(out.code, 10);
    EXPECT_LT(scene.zoom, 0.0f);
    EXPECT_GT(scene.zoom, -1e-7f);
}

TEST_F(ControlsTest, TheFreezeKeyTogglesAndTwoPressesRestoreIt)
{
    const design::Key freeze = keyThat([](const design::Key &k) { return k.toggles; });
    for (int frozen : {0, 1}) {
        scene.wordFrozen = frozen;
        press(freeze.code);
        EXPECT_EQ(scene.wordFrozen, 1 - frozen);
        press(freeze.code);
        EXPECT_EQ(scene.wordFrozen, frozen);
    }
}

TEST_F(ControlsTest, FreezeThenAMoveKeyMovesAndLeavesTheWordTurning)
{
    const design::Key freeze = keyThat([](const design::Key &k) { return k.toggles; });
    for (const design::Key &move : design::keys) {
        if (!move.releases)
            continue;
        SCOPED_TRACE(::testing::Message() << "key " << move.name);
        scene = designedStart();
        press(freeze.code);
        press(move.code);
        expectSameState(scene, afterPress(afterPress(designedStart(), freeze), move));
        EXPECT_EQ(scene.wordFrozen, 0);
    }
}

// What a press of a designed button does to a state.
SceneState afterClick(SceneState s, const design::Button &b)
{
    float &v = s.*sceneField(b.field);
    v = float(double(v) + b.by);
    if (b.freezes)
        s.wordFrozen = 1;
    return s;
}

TEST_F(ControlsTest, AClickFreezesASecondKeepsItFrozenAndAMoveKeyReleasesIt)
{
    const design::Button &in = design::buttons[0], &out = design::buttons[1];
    for (const design::Key &move : design::keys) {
        if (!move.releases)
            continue;
        SCOPED_TRACE(::testing::Message() << "key " << move.name);
        scene = designedStart();
        SceneState expected = designedStart();
        for (const design::Button *b : {&in, &out, &in}) {
            mouse(b->code, design::pressState, 0, 0);
            expected = afterClick(expected, *b);
            expectSameState(scene, expected);
        }
        press(move.code);
        expectSameState(scene, afterPress(expected, move));
    }
}

// freeglut reports the wheel as buttons 3 and 4 and further buttons as 5 on.
TEST_F(ControlsTest, OnlyTheDesignedButtonsPressesActWhereverThePointerIs)
{
    const int positions[][2] = {{0, 0}, {511, 399}, {-20, 5000}};
    for (int button = -1; button <= 8; ++button) {
        const design::Button *designed =
            std::find_if(std::begin(design::buttons), std::end(design::buttons),
                         [button](const design::Button &b) { return b.code == button; });
        for (int state : {GLUT_DOWN, GLUT_UP}) {
            for (const auto &at : positions) {
                SCOPED_TRACE(::testing::Message() << "button " << button << ", state " << state
                                                  << " at (" << at[0] << ", " << at[1] << ")");
                scene = designedStart();
                mouse(button, state, at[0], at[1]);
                const bool clicks =
                    designed != std::end(design::buttons) && state == design::pressState;
                expectSameState(scene, clicks ? afterClick(designedStart(), *designed)
                                              : designedStart());
            }
        }
    }
}

TEST_F(ControlsTest, TwoClicksOfAButtonStepTwiceWithTheReleaseBetweenIgnored)
{
    for (const design::Button &b : design::buttons) {
        SCOPED_TRACE(b.name);
        scene = designedStart();
        mouse(b.code, design::pressState, 0, 0);
        mouse(b.code, design::pressState == GLUT_DOWN ? GLUT_UP : GLUT_DOWN, 0, 0);
        mouse(b.code, design::pressState, 0, 0);
        expectSameState(scene, afterClick(afterClick(designedStart(), b), b));
    }
}

using ControlsDeathTest = ControlsTest;

TEST_F(ControlsDeathTest, EachDesignedExitKeyEndsTheProcessWithItsStatus)
{
    for (const design::Key &k : design::keys) {
        if (acts(k))
            continue;
        SCOPED_TRACE(k.name);
        EXPECT_EXIT(press(k.code), ::testing::ExitedWithCode(k.exit), "");
    }
}

} // namespace
