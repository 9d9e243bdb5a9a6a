// The keyboard and mouse handlers, called directly on the scene state: which
// codes and buttons act, the exact single-precision stepping of the axes and
// the zoom, and the freeze flag.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <GL/glut.h>

#include <iterator>

#include "input/controls.h"
#include "scene/scene.h"

namespace {

// Every field, so a handler that touches anything it should not is caught.
struct FloatField {
    const char *name;
    float SceneState::*field;
};

const FloatField floatFields[] = {
    {"teaAngle",  &SceneState::teaAngle},
    {"teax",      &SceneState::teax},
    {"teay",      &SceneState::teay},
    {"teaz",      &SceneState::teaz},
    {"wordAngle", &SceneState::wordAngle},
    {"rotOOVAx",  &SceneState::rotOOVAx},
    {"rotOOVAy",  &SceneState::rotOOVAy},
    {"rotOOVAz",  &SceneState::rotOOVAz},
    {"Xpos",      &SceneState::Xpos},
    {"Ypos",      &SceneState::Ypos},
    {"zoom",      &SceneState::zoom},
};

static_assert(sizeof(SceneState) == std::size(floatFields) * sizeof(float) + sizeof(int),
              "floatFields and wordFrozen must cover every field of the scene state");

void expectSameState(const SceneState &actual, const SceneState &expected)
{
    for (const FloatField &f : floatFields)
        EXPECT_EQ(actual.*f.field, expected.*f.field) << f.name;
    EXPECT_EQ(actual.wordFrozen, expected.wordFrozen) << "wordFrozen";
}

void press(unsigned char key, int times = 1)
{
    for (int i = 0; i < times; ++i)
        keyboard(key, 17, 230);
}

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override { scene = SceneState{}; }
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

struct KeyCase {
    unsigned char key;
    float SceneState::*field; // the one float the key changes, or none
    float after;
    int frozenAfter;
};

const KeyCase keyCases[] = {
    {'a', &SceneState::Xpos,     2.0f,  0},
    {'d', &SceneState::Xpos,     4.0f,  0},
    {'w', &SceneState::Ypos,    -1.0f,  0},
    {'s', &SceneState::Ypos,    -3.0f,  0},
    {'q', nullptr,               0.0f,  0},
    {'x', &SceneState::teax,     0.6f,  1},
    {'c', &SceneState::teay,    -1.0f,  1},
    {'z', &SceneState::teaz,    -0.9f,  1},
    {'v', &SceneState::rotOOVAx, 0.4f,  1},
    {'b', &SceneState::rotOOVAy, 0.0f,  1},
    {'n', &SceneState::rotOOVAz, 1.1f,  1},
    {'f', &SceneState::zoom,     2.6f,  1},
    {'r', &SceneState::zoom,     2.4f,  1},
};

TEST_F(ControlsTest, EachOfTheThirteenStateKeysChangesOnlyItsOwnFields)
{
    for (const KeyCase &c : keyCases) {
        SCOPED_TRACE(::testing::Message() << "key '" << c.key << "'");
        scene = busyState();
        SceneState expected = busyState();
        if (c.field)
            expected.*c.field = c.after;
        expected.wordFrozen = c.frozenAfter;
        press(c.key);
        expectSameState(scene, expected);
    }
}

// Upper case, digits, controls, Delete and the codes above 127 alike.
TEST_F(ControlsTest, EveryOtherCodeLeavesTheWholeStateUnchanged)
{
    for (int code = 0; code < 256; ++code) {
        bool acts = code == escapeKey;
        for (const KeyCase &c : keyCases)
            acts = acts || c.key == code;
        if (acts)
            continue;
        SCOPED_TRACE(::testing::Message() << "code " << code);
        scene = busyState();
        press(static_cast<unsigned char>(code));
        expectSameState(scene, busyState());
    }
}

// One press per row, in order; each value is the nearest float to the
// previous one plus 0.1 in double precision, written out in full.
struct StepSequence {
    const char *name;
    unsigned char key;
    float SceneState::*field;
    float start;
    std::initializer_list<float> values;
};

const StepSequence stepSequences[] = {
    {"teax from 0", 'x', &SceneState::teax, 0.0f,
     {0.100000001f, 0.200000003f, 0.300000012f, 0.400000006f, 0.5f, 0.600000024f, 0.700000048f,
      0.800000072f, 0.900000095f, 1.00000012f, -1.0f}},
    {"teaz from 0", 'z', &SceneState::teaz, 0.0f,
     {0.100000001f, 0.200000003f, 0.300000012f, 0.400000006f, 0.5f, 0.600000024f, 0.700000048f,
      0.800000072f, 0.900000095f, 1.00000012f, -1.0f}},
    {"rotOOVAy from 0", 'b', &SceneState::rotOOVAy, 0.0f,
     {0.100000001f, 0.200000003f, 0.300000012f, 0.400000006f, 0.5f, 0.600000024f, 0.700000048f,
      0.800000072f, 0.900000095f, 1.00000012f, 0.0f}},
    // Summed in single precision, the twelfth value would be 7.4505806e-08.
    {"teay from its start", 'c', &SceneState::teay, 1.0f,
     {1.10000002f,   -1.0f,          -0.899999976f, -0.799999952f, -0.699999928f, -0.599999905f,
      -0.499999911f, -0.399999917f,  -0.299999923f, -0.199999928f, -0.099999927f, 7.30156913e-08f,
      0.100000076f,  0.200000077f,   0.300000072f,  0.400000066f,  0.50000006f,   0.600000083f,
      0.700000107f,  0.800000131f,   0.900000155f,  1.00000012f,   -1.0f,         -0.899999976f}},
    {"rotOOVAx from its start", 'v', &SceneState::rotOOVAx, 0.3f,
     {0.400000006f, 0.5f, 0.600000024f, 0.700000048f, 0.800000072f, 0.900000095f, 1.00000012f,
      0.0f, 0.100000001f}},
    {"rotOOVAz from its start", 'n', &SceneState::rotOOVAz, 1.0f, {1.10000002f, 0.0f}},
    {"zoom down from its start", 'r', &SceneState::zoom, 1.0f,
     {0.899999976f, 0.799999952f, 0.699999928f, 0.599999905f, 0.499999911f, 0.399999917f,
      0.299999923f, 0.199999928f, 0.099999927f, -7.30156913e-08f}},
    {"zoom up from its start", 'f', &SceneState::zoom, 1.0f,
     {1.10000002f, 1.20000005f, 1.30000007f}},
};

TEST_F(ControlsTest, AxesAndZoomStepFloatForFloat)
{
    for (const StepSequence &seq : stepSequences) {
        scene = SceneState{};
        scene.*seq.field = seq.start;
        int n = 0;
        for (float expected : seq.values) {
            press(seq.key);
            EXPECT_EQ(scene.*seq.field, expected) << seq.name << ", press " << ++n;
        }
    }
}

TEST_F(ControlsTest, TenZoomOutStepsFromTheStartStopJustBelowZero)
{
    press('r', 10);
    EXPECT_LT(scene.zoom, 0.0f);
    EXPECT_GT(scene.zoom, -1e-7f);
}

TEST_F(ControlsTest, QTogglesTheFreezeAndTwoPressesRestoreIt)
{
    for (int frozen : {0, 1}) {
        scene.wordFrozen = frozen;
        press('q');
        EXPECT_EQ(scene.wordFrozen, 1 - frozen);
        press('q');
        EXPECT_EQ(scene.wordFrozen, frozen);
    }
}

TEST_F(ControlsTest, QThenAMovesLeftAndLeavesTheWordTurning)
{
    press('q');
    press('a');
    SceneState expected;
    expected.Xpos = -1.0f;
    expectSameState(scene, expected);
}

TEST_F(ControlsTest, AClickFreezesASecondKeepsItFrozenAndAMoveKeyReleasesIt)
{
    for (unsigned char key : {'a', 'd', 'w', 's'}) {
        SCOPED_TRACE(::testing::Message() << "key '" << key << "'");
        scene = SceneState{};
        mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 0, 0);
        EXPECT_EQ(scene.wordFrozen, 1);
        mouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 0, 0);
        mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 0, 0);
        EXPECT_EQ(scene.wordFrozen, 1);
        EXPECT_EQ(scene.zoom, 2.0f);
        press(key);
        EXPECT_EQ(scene.wordFrozen, 0);
    }
}

struct ButtonCase {
    int button, state;
    float zoomAfter;
    int frozenAfter;
};

// freeglut reports the wheel as buttons 3 and 4 and further buttons as 5 on.
const ButtonCase buttonCases[] = {
    {GLUT_LEFT_BUTTON,   GLUT_DOWN, 2.0f, 1},
    {GLUT_LEFT_BUTTON,   GLUT_UP,   1.0f, 0},
    {GLUT_MIDDLE_BUTTON, GLUT_DOWN, 1.0f, 0},
    {GLUT_MIDDLE_BUTTON, GLUT_UP,   1.0f, 0},
    {GLUT_RIGHT_BUTTON,  GLUT_DOWN, 0.0f, 1},
    {GLUT_RIGHT_BUTTON,  GLUT_UP,   1.0f, 0},
    {3,                  GLUT_DOWN, 1.0f, 0},
    {3,                  GLUT_UP,   1.0f, 0},
    {4,                  GLUT_DOWN, 1.0f, 0},
    {4,                  GLUT_UP,   1.0f, 0},
    {5,                  GLUT_DOWN, 1.0f, 0},
    {5,                  GLUT_UP,   1.0f, 0},
    {8,                  GLUT_DOWN, 1.0f, 0},
    {8,                  GLUT_UP,   1.0f, 0},
    {-1,                 GLUT_DOWN, 1.0f, 0},
};

TEST_F(ControlsTest, OnlyLeftAndRightPressesActWhereverThePointerIs)
{
    static_assert(GLUT_LEFT_BUTTON == 0 && GLUT_MIDDLE_BUTTON == 1 && GLUT_RIGHT_BUTTON == 2);
    const int positions[][2] = {{0, 0}, {511, 399}, {-20, 5000}};
    for (const ButtonCase &c : buttonCases) {
        for (const auto &at : positions) {
            SCOPED_TRACE(::testing::Message()
                         << "button " << c.button << (c.state == GLUT_DOWN ? " down" : " up")
                         << " at (" << at[0] << ", " << at[1] << ")");
            scene = SceneState{};
            mouse(c.button, c.state, at[0], at[1]);
            SceneState expected;
            expected.zoom = c.zoomAfter;
            expected.wordFrozen = c.frozenAfter;
            expectSameState(scene, expected);
        }
    }
}

TEST_F(ControlsTest, TwoRightClicksFromTheStartGiveZoomMinusOne)
{
    mouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 0, 0);
    mouse(GLUT_RIGHT_BUTTON, GLUT_UP, 0, 0);
    mouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 0, 0);
    EXPECT_EQ(scene.zoom, -1.0f);
    EXPECT_EQ(scene.wordFrozen, 1);
}

using ControlsDeathTest = ControlsTest;

TEST_F(ControlsDeathTest, EscapeEndsTheProcessWithStatusOne)
{
    EXPECT_EXIT(press(escapeKey), ::testing::ExitedWithCode(1), "");
}

} // namespace
