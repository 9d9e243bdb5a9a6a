// The teapot replayed from a display list, for the benchmark's upper bound on
// what compiling it once would save; the program draws it afresh each time.
// SPDX-License-Identifier: MIT
#pragma once

// While on, every glutSolidTeapot call draws one display list of the current
// window, compiled from freeglut's teapot on that window's first call; while
// off, freeglut draws as it always does.
void useTeapotLists(bool on);
