// The designed letters' colours, lit by the designed light as GL lights
// them: any two must stay apart for the classifier that the render tests
// tell the letters by.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "design.h"
#include "private_display.h"
#include "rendered_image.h"

namespace {

// Where two letters light to colours that the classifier cannot tell
// apart, every test that finds a letter by its colour would mistake one
// for the other: the design's colours must keep them apart.
TEST(LetterColours, EveryTwoLettersLightToColoursThatTellThemApart)
{
    ASSERT_TRUE(openPrivateWindows("letter_colours_tests").main)
        << "no private X server: OOVA_XSERVER_STATE names none";
    learnLitColours();
    ASSERT_EQ(lit.size(), std::size(design::letters));
    const int steps = 20;
    for (std::size_t a = 0; a < lit.size(); ++a) {
        for (std::size_t b = a + 1; b < lit.size(); ++b) {
            double closest = 1e30;
            for (int i = 0; i <= steps; ++i) {
                for (int j = 0; j <= steps; ++j) {
                    const Colour c = lit[a].ambient + double(i) / steps * lit[a].diffuse +
                                     double(j) / steps * lit[a].specular;
                    if (std::max({c.r, c.g, c.b}) < 255 - tolerance)
                        closest = std::min(closest, distance(c, lit[b]));
                }
            }
            EXPECT_GT(closest, 4.0 * tolerance)
                << "letters " << a + 1 << " and " << b + 1 << " light to colours only " << closest
                << " colour steps apart: the render tests cannot tell these two letters apart";
        }
    }
}

} // namespace
