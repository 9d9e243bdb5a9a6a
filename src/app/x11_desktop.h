// oova on an X11 desktop: what its windows tell it about themselves, which
// freeglut leaves unsaid (their class, process and icon), and a sure end when
// the X server goes or refuses a request. Does nothing where the windows are
// not X11 windows.
// SPDX-License-Identifier: MIT
#pragma once

#if OOVA_X11
// Before glutInit: takes freeglut's -iconic out of the command line, as
// freeglut would, and says whether it was there. freeglut would wait in
// glutCreateWindow for an iconified window to be mapped, which under a
// window manager happens only once the user restores it; identifyWindow
// starts the windows iconified instead.
bool takeIconicOption(int &argc, char **argv);

// Right after a window is created, while it is current: gives it WM_CLASS
// "oova" (the desktop entry's StartupWMClass), _NET_WM_PID with
// WM_CLIENT_MACHINE, and _NET_WM_ICON, the icons compiled in. A window
// manager reads these as it takes a window on, and freeglut has mapped it
// already: the window is withdrawn and mapped again, iconified if asked.
void identifyWindow(bool iconic);

// Right after a window is created, while it is current: another client
// destroying the window ends oova as the X server's refusal of a request on
// it does (endAtOnceWhenXFails), even when freeglut has stopped drawing it.
void endWhenDestroyed();

// After glutInit: when the X server goes, or refuses a request (a window
// of oova's destroyed by another client, say), Xlib says so and ends the
// program, and the exit runs freeglut's clean-up, which destroys the GL
// contexts. If the failure came inside a GL call, that call holds a lock of
// the GL library that the clean-up then waits for forever; so once Xlib has
// said what happened, the program ends at once, with Xlib's status 1.
void endAtOnceWhenXFails();
#else
inline bool takeIconicOption(int &, char **)
{
    return false;
}

inline void identifyWindow(bool) {}

inline void endWhenDestroyed() {}

inline void endAtOnceWhenXFails() {}
#endif
