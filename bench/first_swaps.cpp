// Preloaded into the real program to time its start-up: once both windows
// have swapped their first frame, writes the time (CLOCK_MONOTONIC) and what
// each drew to the file descriptor that OOVA_FIRST_SWAPS_FD names.
// SPDX-License-Identifier: MIT
#include "first_swaps.h"

#include <unistd.h>

#include <cstdlib>

#include "swap_watch.h"

static int channel = -1;

static void reportBothWindows()
{
    const DrawnWindow *drawn = nullptr;
    if (drawnWindows(&drawn) < 2)
        return;
    FirstSwaps seen = {monotonicSeconds(), {drawn[0], drawn[1]}};
    stopWatching();
    if (write(channel, &seen, sizeof seen) != ssize_t(sizeof seen))
        _exit(3);
    close(channel);
}

__attribute__((constructor)) static void watchFromStart()
{
    const char *fd = std::getenv("OOVA_FIRST_SWAPS_FD");
    if (!fd)
        return;
    channel = std::atoi(fd);
    afterSwap = reportBothWindows;
    watchSwaps();
}
