// Makes, one by one, the toolkit and GLU calls whose GL calls the tests of
// oova's GL calls expect wherever oova makes them, so that a trace of this
// program shows what the installed freeglut and GLU issue for each.
// SPDX-License-Identifier: MIT
//
//   oova_library_calls   run under apitrace trace on the private server
//
// A glPassThrough(n) marks the start of each call's block, and a line "n NAME"
// (or "n stroke CODE") on stdout names it; a last marker "n end" closes the
// final block. glPassThrough draws nothing outside feedback mode, and none of
// these libraries issues it.
#include <GL/freeglut.h>

#include <cstdio>

#include "design.h"
#include "stroke_font.h"

static int marks = 0;

// Starts the block of the call that follows; code, if any, is a character's.
static void mark(const char *name, int code = -1)
{
    glPassThrough(GLfloat(++marks));
    if (code < 0)
        std::printf("%d %s\n", marks, name);
    else
        std::printf("%d %s %d\n", marks, name, code);
}

int main(int argc, char **argv)
{
    glutInit(&argc, argv);
    glutInitDisplayMode(design::displayMode);
    glutCreateWindow("oova library calls");

    mark("teapot");
    glutSolidTeapot(design::teapotSize);
    mark("camera");
    gluLookAt(design::eye[0], design::eye[1], design::eye[2], design::centre[0],
              design::centre[1], design::centre[2], design::up[0], design::up[1], design::up[2]);
    mark("swap");
    glutSwapBuffers();
    // Every code a byte of HUD text can hold.
    for (int code = 0; code < 256; ++code) {
        mark("stroke", code);
        glutStrokeCharacter(strokeFont(design::fontName), code);
    }
    mark("end");
}
