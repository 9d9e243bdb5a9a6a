// The toolkit's stroke font that the design names, for the tests that learn
// from the toolkit what the HUD's text draws.
// SPDX-License-Identifier: MIT
#pragma once

#include <GL/glut.h>

#include <cstring>

// The font called name, as GLUT spells its constants; nullptr for another.
inline void *strokeFont(const char *name)
{
    if (std::strcmp(name, "GLUT_STROKE_ROMAN") == 0)
        return GLUT_STROKE_ROMAN;
    if (std::strcmp(name, "GLUT_STROKE_MONO_ROMAN") == 0)
        return GLUT_STROKE_MONO_ROMAN;
    return nullptr;
}
