// Heap allocation counting for the benchmark: every malloc-family call and
// every operator new in the process is seen while counting is on.
// SPDX-License-Identifier: MIT
#pragma once

struct AllocCount {
    long all; // by anyone, on any thread: the program, Mesa, freeglut, libc
    long own; // called directly from this executable's code, where the
              // program's code is linked in
};

// Counting runs between these two calls; stopCounting returns what was seen
// since startCounting and resets the count.
void startCounting();
AllocCount stopCounting();
