// The HUD: formatting the status lines of the scene state and drawing them as
// stroke text under the main view's camera, lit like the teapots.
// SPDX-License-Identifier: MIT
#include "draw/hud.h"

#include <GL/glut.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

// Each line is formatted here just before it is drawn.
static char hudText[hudTextSize];

// First of a block of display lists, one per character code, list
// strokeBase + c drawing character c and moving the origin past it; 0 until
// the block is built. Codes 0 to 254 are compiled; 255 stays empty.
static GLuint strokeBase = 0;
static const GLsizei strokeLists = 256;
static const int strokeCodes = 255;

struct HudLine {
    float x, y, z;
    int (*format)(char *out, std::size_t size, const SceneState &s);
};

double hudShown(float v, int decimals)
{
    // v times 10^decimals is exact in double (a float's 24 significant bits
    // times 10 need 28), so a half-way value is seen exactly; printf would
    // round it to even, so step it away from zero here. Dividing back by 10
    // is inexact, but leaves the double nearest the one-decimal result,
    // which printf then shows as that result.
    const double scale = decimals == 0 ? 1.0 : 10.0;
    const double scaled = double(v) * scale;
    const double whole = std::trunc(scaled);
    if (std::fabs(scaled - whole) != 0.5)
        return double(v);
    return (whole + std::copysign(1.0, scaled)) / scale;
}

static int formatUpper(char *out, std::size_t size, const SceneState &s)
{
    return std::snprintf(out, size,
                         "rotate teaz : %3.1f   rotate teax : %3.1f   rotate teay : %3.1f"
                         "     zoom : %3.0f",
                         hudShown(s.teaz, 1), hudShown(s.teax, 1), hudShown(s.teay, 1),
                         hudShown(s.zoom, 0));
}

static int formatLower(char *out, std::size_t size, const SceneState &s)
{
    return std::snprintf(out, size,
                         "Xpos : %3.0f Ypos : %3.0f        rotOOVAx : %3.1f  rotOOVAy : %3.1f"
                         "  rotOOVAz : %3.1f",
                         hudShown(s.Xpos, 0), hudShown(s.Ypos, 0), hudShown(s.rotOOVAx, 1),
                         hudShown(s.rotOOVAy, 1), hudShown(s.rotOOVAz, 1));
}

// Both lines sit 5 units in from the view's left and bottom edges, 10 apart,
// and in front of the word.
static const HudLine hudLines[] = {
    {-viewSize / 2 + 5, -viewSize / 2 + 15, 10, formatUpper},
    {-viewSize / 2 + 5, -viewSize / 2 + 5,  10, formatLower},
};
static const float hudScale = 0.04f;
static_assert(std::size(hudLines) == hudLineCount, "one format and placement per status line");

int formatHudLine(int line, const SceneState &s, char *out, std::size_t size)
{
    return hudLines[line].format(out, size, s);
}

static void buildStrokeFont()
{
    strokeBase = glGenLists(strokeLists);
    for (int c = 0; c < strokeCodes; ++c) {
        glNewList(strokeBase + GLuint(c), GL_COMPILE);
        glutStrokeCharacter(GLUT_STROKE_MONO_ROMAN, c);
        glEndList();
    }
}

void strokeText(const char *text)
{
    if (strokeBase == 0)
        buildStrokeFont();
    glListBase(strokeBase);
    glCallLists(GLsizei(std::strlen(text)), GL_UNSIGNED_BYTE, text);
}

void drawHud()
{
    for (int line = 0; line < hudLineCount; ++line) {
        const HudLine &l = hudLines[line];
        glPushMatrix();
        glTranslatef(l.x, l.y, l.z);
        glScalef(hudScale, hudScale, 1.0f);
        formatHudLine(line, scene, hudText, sizeof hudText);
        strokeText(hudText);
        glPopMatrix();
    }
}
