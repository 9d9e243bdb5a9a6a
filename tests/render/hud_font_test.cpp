// The HUD's font block, built by the program in a window opened as oova opens
// its main one: each character's list moves the origin as far as the toolkit's
// mono stroke font advances, the same for every character.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <cmath>
#include <cstring>
#include <sstream>

#include "design.h"
#include "draw/hud.h"
#include "private_display.h"

namespace {

// Where drawing text leaves the origin, from an identity modelview.
struct Move {
    double x, y;
};

Move origin(const char *text)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    strokeText(text);
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    return {m[12], m[13]};
}

TEST(HudFont, EveryPrintableCharacterAdvancesAsFarAsInTheMonoStrokeFont)
{
    const PrivateWindows windows = openPrivateWindows("hud_font_tests");
    ASSERT_NE(windows.main, 0) << "no private X server: OOVA_XSERVER_STATE names none";
    glutSetWindow(windows.main);

    const double mono = glutStrokeWidthf(GLUT_STROKE_MONO_ROMAN, 'M');
    ASSERT_GT(mono, 0.0);
    std::ostringstream otherwise;
    for (char c = ' '; c <= '~'; ++c) {
        const char text[] = {c, '\0'};
        const Move m = origin(text);
        if (std::fabs(m.x - mono) > 1e-4 || m.y != 0.0)
            otherwise << " '" << c << "' (" << m.x << ", " << m.y << ")";
    }
    EXPECT_EQ(otherwise.str(), "") << "characters that do not move the origin by (" << mono
                                   << ", 0)";
    // A whole line moves as far as its characters one by one, give or take
    // the rounding of each step of the single-precision matrix.
    const char *text = design::hudStartLines[0];
    const double width = double(std::strlen(text)) * mono;
    const Move line = origin(text);
    EXPECT_NEAR(line.x, width, 1e-5 * width);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
