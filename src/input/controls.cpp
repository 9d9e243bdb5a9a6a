// Keyboard and mouse controls: each key or press changes one thing in the
// scene state, or ends the program.
// SPDX-License-Identifier: MIT
#include "input/controls.h"

#include <GL/glut.h>

#include <cstdlib>

#include "scene/scene.h"

// Where an axis component goes once it has climbed above 1.
static const float spinAxisWrap = -1.0f;
static const float wordAxisWrap = 0.0f;

// The test comes before the step, so a component shows a value just above
// 1.0 for one press before it wraps. The sum is formed in double precision.
static void stepAxis(float &v, float wrap)
{
    v = v > 1.0f ? wrap : float(double(v) + 0.1);
}

static void move(float &position, float by)
{
    position += by;
    scene.wordFrozen = 0;
}

static void zoomBy(double by)
{
    scene.zoom = float(double(scene.zoom) + by);
}

void keyboard(unsigned char key, int, int)
{
    switch (key) {
    case escapeKey: std::exit(1);
    case 'a': move(scene.Xpos, -1.0f); break;
    case 'd': move(scene.Xpos, +1.0f); break;
    case 'w': move(scene.Ypos, +1.0f); break;
    case 's': move(scene.Ypos, -1.0f); break;
    case 'q': scene.wordFrozen = scene.wordFrozen ? 0 : 1; break;
    case 'x': stepAxis(scene.teax, spinAxisWrap); break;
    case 'c': stepAxis(scene.teay, spinAxisWrap); break;
    case 'z': stepAxis(scene.teaz, spinAxisWrap); break;
    case 'v': stepAxis(scene.rotOOVAx, wordAxisWrap); break;
    case 'b': stepAxis(scene.rotOOVAy, wordAxisWrap); break;
    case 'n': stepAxis(scene.rotOOVAz, wordAxisWrap); break;
    case 'f': zoomBy(+0.1); break;
    case 'r': zoomBy(-0.1); break;
    default: break;
    }
}

void mouse(int button, int state, int, int)
{
    if (button == GLUT_LEFT_BUTTON && state == GLUT_DOWN) {
        scene.wordFrozen = 1;
        zoomBy(+1.0);
    }
    if (button == GLUT_RIGHT_BUTTON && state == GLUT_DOWN) {
        scene.wordFrozen = 1;
        zoomBy(-1.0);
    }
}
