// Random keyboard and mouse input for the storm tests, sent through the
// program's own handlers exactly as the toolkit would call them.
// SPDX-License-Identifier: MIT
#pragma once

#include <random>

// Sends one random event: a key code from all 256 but the designed ones that
// end the process, or a press or release of any button number, both at a random
// pointer position.
void sendRandomInput(std::mt19937 &random);
