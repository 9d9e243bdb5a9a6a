// The benchmark's own glutSolidTeapot: linked into the executable, it stands
// in front of freeglut's for the program's code, and hands each call on to
// freeglut's or replays the teapot from a display list.
// SPDX-License-Identifier: MIT
#include "teapot_list.h"

#include <GL/freeglut.h>
#include <dlfcn.h>

#include <cstddef>
#include <iterator>

static bool teapotLists = false;

// One list per GLUT window id, as display lists belong to a window's context;
// 0 until that window's first teapot. The program draws every teapot at one
// size, so the list keeps the size of its first call.
static GLuint windowLists[8] = {};

// freeglut draws the teapot from vertex arrays, which leave the current normal
// as it was, while replaying a list leaves it at the teapot's last. The HUD's
// strokes take their lighting from it, so it is put back after every replay:
// the normal each window had before its first list, which nothing else in a
// frame changes.
static GLfloat windowNormals[std::size(windowLists)][3] = {};

void useTeapotLists(bool on)
{
    teapotLists = on;
}

void glutSolidTeapot(double size)
{
    using Teapot = void(double);
    static Teapot *const freeglutTeapot =
        reinterpret_cast<Teapot *>(dlsym(RTLD_NEXT, "glutSolidTeapot"));
    const std::size_t window = std::size_t(glutGetWindow());
    if (!teapotLists || window >= std::size(windowLists)) {
        freeglutTeapot(size);
        return;
    }
    GLuint &list = windowLists[window];
    GLfloat *normal = windowNormals[window];
    if (list != 0) {
        glCallList(list);
    } else {
        glGetFloatv(GL_CURRENT_NORMAL, normal);
        list = glGenLists(1);
        glNewList(list, GL_COMPILE_AND_EXECUTE);
        freeglutTeapot(size);
        glEndList();
    }
    glNormal3fv(normal);
}
