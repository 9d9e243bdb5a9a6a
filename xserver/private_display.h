// Points a process at the private X server that start-xvfb started, never at
// the developer's own display, opens the program's windows there and reads back
// what a pass drew into one.
// SPDX-License-Identifier: MIT
#pragma once

// Sets DISPLAY from the state file named by OOVA_XSERVER_STATE and selects
// Mesa's software renderer. Returns false, with DISPLAY unset, when there is
// no private server to use.
bool usePrivateDisplay();

// The GLUT ids of the program's two windows.
struct PrivateWindows {
    int main, zoom;
};

// Uses the private display, initialises the toolkit for the program called
// name and opens both windows as the program opens them, the zoom window
// current. Opens nothing and returns {0, 0} when there is no private server.
// The toolkit may be initialised once in a process.
PrivateWindows openPrivateWindows(const char *name);

// Reads width x height pixels from the bottom left of the current window's
// back buffer, where a pass draws before any swap and which no other window
// can cover: 3 bytes a pixel (red, green, blue), the bottom row first.
void readBackPixels(int width, int height, unsigned char *rgb);
