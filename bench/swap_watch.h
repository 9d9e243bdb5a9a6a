// What each window's frames drew, as an interposed glXSwapBuffers sees them:
// how many it swapped, and the size and status line of the first one's
// picture. Linked into the benchmark, and preloaded into the real program
// to time its start-up and count its frames.
// SPDX-License-Identifier: MIT
#pragma once

struct DrawnWindow {
    unsigned long drawable; // the X window swapped
    long swaps;
    int width, height;      // the viewport of its first frame
    long hudPixels;         // near-white pixels of the lower status line's band
};

// Windows that one watch tells apart.
constexpr int watchedWindows = 4;

// Starts a fresh record: the first swap in each window from now on reads
// back its picture, then the count goes on until stopWatching.
void watchSwaps();
void stopWatching();

// The windows swapped while watching, in the order of their first swap.
int drawnWindows(const DrawnWindow **windows);

// Called at every watched swap: before the real one, once the frame's draw
// calls are all made, and after it has returned.
extern void (*beforeSwap)();
extern void (*afterSwap)();

// CLOCK_MONOTONIC in seconds: the one clock both the benchmark and the
// preloaded program read, so that their times compare.
double monotonicSeconds();

// CPU time in seconds: of the calling thread, and of its whole process, every
// thread's (the renderer's workers among them).
double threadCpuSeconds();
double processCpuSeconds();
