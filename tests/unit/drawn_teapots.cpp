// Stand-ins for the GL and toolkit calls that draw the teapot word, linked
// into the unit tests so that the program's drawing code can be watched
// without a display; each keeps the state GL would keep.
// SPDX-License-Identifier: MIT
#include "drawn_teapots.h"

#include <GL/glut.h>

#include <cmath>

namespace {

struct Recording {
    std::vector<Matrix> stack;
    std::array<float, 4> ambient, diffuse, specular;
    float shininess;
    std::vector<DrawnTeapot> teapots;
    int underflows;
};

constexpr Matrix identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

Recording recording;

// The current matrix times m, as GL multiplies.
void multiply(const Matrix &m)
{
    Matrix &c = recording.stack.back();
    Matrix r{};
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k)
                r[col * 4 + row] += c[k * 4 + row] * m[col * 4 + k];
    c = r;
}

} // namespace

void startRecording()
{
    // GL's initial front material.
    recording = {{identity}, {0.2f, 0.2f, 0.2f, 1.0f}, {0.8f, 0.8f, 0.8f, 1.0f},
                 {0.0f, 0.0f, 0.0f, 1.0f}, 0.0f, {}, 0};
}

const std::vector<DrawnTeapot> &drawnTeapots()
{
    return recording.teapots;
}

int stackDepth()
{
    return int(recording.stack.size()) - recording.underflows;
}

Matrix rotation(double angle, double x, double y, double z)
{
    const double length = std::sqrt(x * x + y * y + z * z);
    if (length == 0)
        return identity;
    x /= length;
    y /= length;
    z /= length;
    const double a = angle * std::acos(-1.0) / 180, c = std::cos(a), s = std::sin(a), t = 1 - c;
    return {x * x * t + c,     y * x * t + z * s, x * z * t - y * s, 0,
            x * y * t - z * s, y * y * t + c,     y * z * t + x * s, 0,
            x * z * t + y * s, y * z * t - x * s, z * z * t + c,     0,
            0,                 0,                 0,                 1};
}

void glPushMatrix()
{
    recording.stack.push_back(recording.stack.back());
}

// Popping the last matrix is an error in GL, which leaves the stack alone;
// here it is counted, so that the depth falls below 1 for the tests to see.
void glPopMatrix()
{
    if (recording.stack.size() > 1)
        recording.stack.pop_back();
    else
        ++recording.underflows;
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z)
{
    multiply({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1});
}

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    multiply(rotation(angle, x, y, z));
}

void glMaterialfv(GLenum face, GLenum name, const GLfloat *values)
{
    if (face != GL_FRONT && face != GL_FRONT_AND_BACK)
        return;
    switch (name) {
    case GL_AMBIENT: recording.ambient = {values[0], values[1], values[2], values[3]}; break;
    case GL_DIFFUSE: recording.diffuse = {values[0], values[1], values[2], values[3]}; break;
    case GL_SPECULAR: recording.specular = {values[0], values[1], values[2], values[3]}; break;
    case GL_SHININESS: recording.shininess = values[0]; break;
    default: break;
    }
}

void glutSolidTeapot(double size)
{
    recording.teapots.push_back({recording.stack.back(),
                                 recording.ambient, recording.diffuse, recording.specular,
                                 recording.shininess, size, stackDepth()});
}
