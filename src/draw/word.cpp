// The teapot word: glyph tables, the letter layout and the routines that draw
// them at whatever transform the calling view has set up.
// SPDX-License-Identifier: MIT
#include "draw/word.h"

#include <GL/glut.h>

#include "scene/scene.h"

// Turns the layout table into lit teapots: drawWord calls each letter's glyph function, which
// passes its own offset table to one shared template that places a teapot per entry. Position,
// colours and angle travel down as arguments, but the spin axis is read from the global scene at
// each teapot.
static const GLfloat teapotSpecular[4] = {1.0f, 0.8f, 1.0f, 1.0f};
static const GLfloat teapotShininess[1] = {10.0f};
static const GLdouble teapotSize = 8.0;

void drawTeapot(float ar, float ag, float ab, float dr, float dg, float db, float angle)
{
    // glMaterialfv reads four floats for these parameters, so an alpha of 1 completes each colour.
    const GLfloat ambient[4] = {ar, ag, ab, 1.0f};
    const GLfloat diffuse[4] = {dr, dg, db, 1.0f};
    glMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT, GL_SPECULAR, teapotSpecular);
    glMaterialfv(GL_FRONT, GL_SHININESS, teapotShininess);
    glRotatef(angle, scene.teax, scene.teay, scene.teaz);
    glutSolidTeapot(teapotSize);
}

// Taking the table by array reference lets N be deduced, so tables of different lengths need no
// separate count.
template <std::size_t N>
static void drawGlyph(const GlyphOffset (&glyph)[N], float x, float y, float ar, float ag,
                      float ab, float dr, float dg, float db, float angle)
{
    for (const GlyphOffset &at : glyph) {
        glPushMatrix();
        // Translating before drawTeapot rotates makes each teapot spin about its own centre. For
        // the V at (0, 50), offset (25, -100) gives (25, -50).
        glTranslatef(x + at.dx, y + at.dy, 0.0f);
        drawTeapot(ar, ag, ab, dr, dg, db, angle);
        glPopMatrix();
    }
}

void drawGlyphO(float x, float y, float ar, float ag, float ab, float dr, float dg, float db,
                float angle)
{
    drawGlyph(glyphO, x, y, ar, ag, ab, dr, dg, db, angle);
}

void drawGlyphV(float x, float y, float ar, float ag, float ab, float dr, float dg, float db,
                float angle)
{
    drawGlyph(glyphV, x, y, ar, ag, ab, dr, dg, db, angle);
}

void drawGlyphA(float x, float y, float ar, float ag, float ab, float dr, float dg, float db,
                float angle)
{
    drawGlyph(glyphA, x, y, ar, ag, ab, dr, dg, db, angle);
}

void drawWord(float angle)
{
    for (const Letter &l : word)
        l.glyph(l.x, l.y, l.ambient.r, l.ambient.g, l.ambient.b, l.diffuse.r, l.diffuse.g,
                l.diffuse.b, angle);
}
