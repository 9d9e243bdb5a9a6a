// What the start-up watch preloaded into the real program reports, once,
// when both of its windows have swapped their first frame.
// SPDX-License-Identifier: MIT
#pragma once

#include "swap_watch.h"

struct FirstSwaps {
    double seconds; // CLOCK_MONOTONIC after the second window's first swap
    DrawnWindow windows[2];
};
