// What the watch preloaded into the real program reports: once, when both of
// its windows have swapped their first frame; then, where the benchmark
// shares memory with it, a tally of every swap after those.
// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>

#include "swap_watch.h"

struct FirstSwaps {
    double seconds;         // CLOCK_MONOTONIC after the second window's first swap
    double cpuSeconds;      // the calling thread's CPU until then
    double waitedSeconds;   // and its wait for a core
    DrawnWindow windows[2];
};

// The tally, in memory that the benchmark maps too: each field as it stood
// after the latest swap. The watch makes `version` odd while it writes, so a
// reader takes the fields only between two equal, even readings of it.
struct SwapTally {
    std::atomic<unsigned long> version;
    std::atomic<double> seconds;            // CLOCK_MONOTONIC
    std::atomic<long> swaps[2];             // of FirstSwaps' windows, in its order
    std::atomic<double> threadCpuSeconds;   // the calling thread's, which swaps
    std::atomic<double> processCpuSeconds;  // every thread's
};

// The tally's fields at one moment, read as the version rule says.
struct TallyReading {
    double seconds;
    long swaps[2];
    double threadCpuSeconds, processCpuSeconds;
};

inline TallyReading readTally(const SwapTally &tally)
{
    for (;;) {
        const unsigned long before = tally.version.load(std::memory_order_acquire);
        const TallyReading reading = {
            tally.seconds.load(std::memory_order_relaxed),
            {tally.swaps[0].load(std::memory_order_relaxed),
             tally.swaps[1].load(std::memory_order_relaxed)},
            tally.threadCpuSeconds.load(std::memory_order_relaxed),
            tally.processCpuSeconds.load(std::memory_order_relaxed),
        };
        std::atomic_thread_fence(std::memory_order_acquire);
        if (before % 2 == 0 && tally.version.load(std::memory_order_relaxed) == before)
            return reading;
    }
}
