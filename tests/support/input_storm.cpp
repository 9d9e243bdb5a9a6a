// Random keyboard and mouse input for the storm tests, sent through the
// program's own handlers exactly as the toolkit would call them.
// SPDX-License-Identifier: MIT
#include "input_storm.h"

#include <GL/glut.h>

#include "input/controls.h"

// Buttons beyond the three GLUT names and the wheel's 3 and 4, and
// negative numbers, which no server sends but nothing rules out.
static const int lowestButton = -4, highestButton = 31;

void sendRandomInput(std::mt19937 &random)
{
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_int_distribution<int> position(-5000, 5000);
    const int x = position(random), y = position(random);
    if (kind(random) != 0) {
        // One code fewer than 256, with the codes above Escape moved up one.
        int key = std::uniform_int_distribution<int>(0, 254)(random);
        key += key >= escapeKey ? 1 : 0;
        keyboard(static_cast<unsigned char>(key), x, y);
    } else {
        const int button = std::uniform_int_distribution<int>(lowestButton, highestButton)(random);
        const int state = std::uniform_int_distribution<int>(0, 1)(random) ? GLUT_UP : GLUT_DOWN;
        mouse(button, state, x, y);
    }
}
