// Random keyboard and mouse input for the storm tests, sent through the
// program's own handlers exactly as the toolkit would call them.
// SPDX-License-Identifier: MIT
#include "input_storm.h"

#include <GL/glut.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "design.h"
#include "input/controls.h"

// Buttons beyond the three GLUT names and the wheel's 3 and 4, and
// negative numbers, which no server sends but nothing rules out.
static const int lowestButton = -4, highestButton = 31;

// Every key code but those the design ends oova with.
static std::vector<unsigned char> stormKeys()
{
    std::vector<unsigned char> codes;
    for (int code = 0; code < 256; ++code)
        if (std::none_of(std::begin(design::keys), std::end(design::keys),
                         [code](const design::Key &k) { return k.code == code && k.exit >= 0; }))
            codes.push_back(static_cast<unsigned char>(code));
    return codes;
}

void sendRandomInput(std::mt19937 &random)
{
    static const std::vector<unsigned char> keys = stormKeys();
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_int_distribution<int> position(-5000, 5000);
    const int x = position(random), y = position(random);
    if (kind(random) != 0) {
        std::uniform_int_distribution<std::size_t> key(0, keys.size() - 1);
        keyboard(keys[key(random)], x, y);
    } else {
        const int button = std::uniform_int_distribution<int>(lowestButton, highestButton)(random);
        const int state = std::uniform_int_distribution<int>(0, 1)(random) ? GLUT_UP : GLUT_DOWN;
        mouse(button, state, x, y);
    }
}
