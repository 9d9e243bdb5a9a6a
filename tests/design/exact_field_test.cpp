// The exact reference that the HUD's numbers are checked against: it rounds
// half away from zero, keeps the sign of a negative zero and writes a float's
// every digit.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cfloat>

#include "exact_field.h"

namespace {

TEST(HudRounding, TheExactReferenceRoundsHalfAwayFromZero)
{
    EXPECT_EQ(exactField(0.5f, 0), "  1");
    EXPECT_EQ(exactField(-2.5f, 0), " -3");
    EXPECT_EQ(exactField(0.25f, 1), "0.3");
    EXPECT_EQ(exactField(0.35f, 1), "0.3");
    EXPECT_EQ(exactField(99.5f, 0), "100");
    EXPECT_EQ(exactField(-9.975f, 1), "-10.0");
    EXPECT_EQ(exactField(-0.0f, 0), " -0");
    EXPECT_EQ(exactField(1e-45f, 1), "0.0");
    EXPECT_EQ(exactField(FLT_MAX, 0), "340282346638528859811704183484516925440");
}

} // namespace
