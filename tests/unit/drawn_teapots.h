// What the word's drawing code asks of GL and the toolkit, without a display:
// the unit tests link their own glPushMatrix, glPopMatrix, glTranslatef,
// glRotatef, glMaterialfv and glutSolidTeapot, which the program's code then
// calls in place of the libraries', and which keep the matrix stack and the
// material as GL would.
// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <vector>

using Matrix = std::array<double, 16>; // column-major, as GL keeps it

// One teapot as it was drawn: the modelview and front material then current,
// the size asked for, and how deep the matrix stack stood.
struct DrawnTeapot {
    Matrix modelview;
    std::array<float, 4> ambient, diffuse, specular;
    float shininess;
    double size;
    int depth;
};

// Starts recording afresh: an identity matrix on a stack of depth 1, GL's
// initial material, no teapots.
void startRecording();

// The teapots drawn since, in order, and the stack's depth now.
const std::vector<DrawnTeapot> &drawnTeapots();
int stackDepth();

// The matrix glRotatef(angle, x, y, z) multiplies by, as GL defines it.
Matrix rotation(double angle, double x, double y, double z);
