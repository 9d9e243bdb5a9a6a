// The keyboard and mouse handlers of both windows. They change only the scene
// state; the views redraw continuously and show each change on their next frame.
// SPDX-License-Identifier: MIT
#pragma once

// The key that ends the program, with exit status 1.
constexpr unsigned char escapeKey = 27;

// GLUT keyboard callback: one action per key code (see the table in main).
void keyboard(unsigned char key, int x, int y);

// GLUT mouse callback: a left or right press zooms by one whole step and
// freezes the word.
void mouse(int button, int state, int x, int y);
