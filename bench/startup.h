// Start-up to the first frame, timed cold: the program's own steps, and the
// GLX steps that window creation hides, each round in a fresh child process
// that has not yet touched X or OpenGL.
// SPDX-License-Identifier: MIT
#pragma once

// Times both sets of steps in `rounds` child processes each, and records
// the median of every step in the benchmark's context as startup_ms.*.
// Call it before this process opens the display; argc and argv are handed
// to glutInit in each child.
void timeStartup(int argc, char **argv, int rounds);
