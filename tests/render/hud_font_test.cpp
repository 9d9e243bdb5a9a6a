// The HUD's font block, built by the program in a window opened as oova opens
// its main one: a block of the designed size, each character's list moving
// the origin as far as the designed stroke font advances.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <cmath>
#include <cstring>
#include <sstream>

#include "design.h"
#include "draw/hud.h"
#include "private_display.h"
#include "stroke_font.h"

namespace {

// Where the origin ends up.
struct Move {
    double x, y;
};

// Where a drawing step (drawing text, calling a list) leaves the origin,
// from an identity modelview.
template <class Step>
Move originAfter(Step step)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    step();
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    return {m[12], m[13]};
}

// Where drawing text leaves the origin.
Move origin(const char *text)
{
    return originAfter([text] { strokeText(text); });
}

TEST(HudFont, EveryPrintableCharacterAdvancesAsFarAsInTheDesignedFont)
{
    const PrivateWindows windows = openPrivateWindows("hud_font_tests");
    ASSERT_NE(windows.main, 0) << "no private X server: OOVA_XSERVER_STATE names none";
    glutSetWindow(windows.main);
    void *const font = strokeFont(design::fontName);
    ASSERT_NE(font, nullptr) << design::fontName;

    const double mono = glutStrokeWidthf(font, 'M');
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

    // The block the text is drawn from: the list base the program sets, and
    // as many names from it as the design's block holds, each code's list
    // moving as the toolkit's character of that code does, the codes past
    // the compiled ones moving nothing; none of its names is free.
    GLint base = 0;
    glGetIntegerv(GL_LIST_BASE, &base);
    ASSERT_GT(base, 0);
    std::ostringstream wrong;
    for (int code = 0; code < design::fontBlock; ++code) {
        const GLuint list = GLuint(base + code);
        const double advance = code < design::fontCompiled ? glutStrokeWidthf(font, code) : 0.0;
        const Move m = originAfter([list] { glCallList(list); });
        if (!glIsList(list) || std::fabs(m.x - advance) > 1e-4 || m.y != 0.0)
            wrong << " " << code << " (" << (glIsList(list) ? "" : "no list, ") << m.x << ", "
                  << m.y << ")";
    }
    EXPECT_EQ(wrong.str(), "") << "codes whose lists do not move the origin as the font's "
                                  "characters do";
    // GL hands out any free name, below the block too (Mesa 25 does), but
    // never one of a block that is still reserved.
    const GLuint next = glGenLists(1);
    EXPECT_TRUE(next < GLuint(base) || next >= GLuint(base + design::fontBlock))
        << "list " << next << " handed out again: the block is smaller than designed";
    glDeleteLists(next, 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
