// oova: the word OOVA in spinning, lit teapots, in a main window with a status
// overlay and a second window magnified by the zoom factor.
// SPDX-License-Identifier: MIT
//
// Keys and mouse buttons, in either window:
//
//   a / d      move the word one unit left / right, and set it turning again
//   w / s      move the word one unit up / down, and set it turning again
//   q          freeze or release the word's rotation
//   x / c / z  step the spin axis's x / y / z by 0.1 (above 1.0 wraps to -1.0)
//   v / b / n  step the word axis's x / y / z by 0.1 (above 1.0 wraps to 0.0)
//   f / r      zoom the zoom view in / out by 0.1
//   left       zoom in by 1 and freeze the word
//   right      zoom out by 1 and freeze the word
//   Escape     quit, with exit status 1
//
// Closing a window quits with status 0. The command line is freeglut's
// (for example -display and -geometry), but for oova's own --help, -h and
// --version (app/command_line.h); oova carries out freeglut's -iconic itself
// (app/x11_desktop.h says why).
#include <GL/glut.h>

#include <cstdio>
#include <cstdlib>

#include "app/command_line.h"
#include "app/views.h"
#include "app/x11_desktop.h"

int main(int argc, char **argv)
{
    const Request request = ownRequest(argc, argv);
    if (request != Request::run)
        return answer(request, stdout);
    reportInOovasName();
#if OOVA_X11
    requireDisplay(argc, argv, std::getenv("DISPLAY"));
#endif
    const bool iconic = takeIconicOption(argc, argv);
    glutInit(&argc, argv);
    endAtOnceWhenXFails();
    createMainWindow();
    identifyWindow(iconic);
    endWhenDestroyed();
    createZoomWindow();
    identifyWindow(iconic);
    endWhenDestroyed();
    glutMainLoop();
}
