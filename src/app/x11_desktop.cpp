// Names oova's windows to an X11 desktop, on the X window behind the current
// GLX drawable: the class that ties them to the desktop entry, their process,
// machine and icon; and ends oova at once when its X server goes or refuses
// a request, or another client destroys one of its windows.
// SPDX-License-Identifier: MIT
#include "app/x11_desktop.h"

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <thread>

#include "window_icon.h"

// The instance and class of WM_CLASS; the desktop entry's StartupWMClass
// names the class.
static char resourceName[] = "oova";
static char resourceClass[] = "oova";

// How long a window manager may take to take in a new window or to let go of
// a withdrawn one, and how often to look.
constexpr auto releaseTimeout = std::chrono::seconds(2);
constexpr auto releasePoll = std::chrono::milliseconds(1);

bool takeIconicOption(int &argc, char **argv)
{
    // freeglut's own reading: -display and -geometry take the next argument,
    // which is never an option.
    bool iconic = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-iconic") == 0) {
            iconic = true;
            continue;
        }
        const bool takesValue =
            std::strcmp(argv[i], "-display") == 0 || std::strcmp(argv[i], "-geometry") == 0;
        argv[kept++] = argv[i];
        if (takesValue && i + 1 < argc)
            argv[kept++] = argv[++i];
    }
    for (int i = kept; i < argc; ++i)
        argv[i] = nullptr;
    argc = kept;
    return iconic;
}

static void setCardinals(Display *display, Window window, const char *property,
                         const unsigned long *values, int count)
{
    XChangeProperty(display, window, XInternAtom(display, property, False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char *>(values), count);
}

// A window manager has let go of a withdrawn window once the window is back
// on the root and WM_STATE no longer marks it as managed.
static bool released(Display *display, Window window, Atom wmState)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return true;
    XFree(children);
    if (parent != root)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *state = nullptr;
    XGetWindowProperty(display, window, wmState, 0, 1, False, wmState, &type, &format, &items,
                       &after, &state);
    const bool managed = type == wmState && format == 32 && items == 1 &&
                         *reinterpret_cast<const long *>(state) != WithdrawnState;
    XFree(state);
    return !managed;
}

// Looks until done() or the window manager's time is up.
template <typename Done> static void waitUntil(Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + releaseTimeout;
    while (!done() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(releasePoll);
}

void identifyWindow(bool iconic)
{
    Display *display = glXGetCurrentDisplay();
    const Window window = glXGetCurrentDrawable();
    if (!display || !window)
        return;

    XClassHint classHint = {resourceName, resourceClass};
    XSetClassHint(display, window, &classHint);
    // The PID means something only together with the machine it runs on.
    const unsigned long pid = static_cast<unsigned long>(getpid());
    setCardinals(display, window, "_NET_WM_PID", &pid, 1);
    char host[256] = "";
    if (gethostname(host, sizeof host - 1) == 0)
        XChangeProperty(display, window, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(host),
                        static_cast<int>(std::strlen(host)));
    setCardinals(display, window, "_NET_WM_ICON", windowIcon,
                 static_cast<int>(std::size(windowIcon)));

    // A window manager maps the toolkit's window itself once it has taken it
    // in; one that meets the window withdrawn before then, and mapped again,
    // may take it in twice (weston aborts). Without a window manager the
    // window is mapped already.
    XWindowAttributes attributes;
    waitUntil([&] {
        return !XGetWindowAttributes(display, window, &attributes) ||
               attributes.map_state != IsUnmapped;
    });

    // Withdrawn the way the window manager expects, and mapped again only
    // once it has let go, so that it takes the window on afresh and reads
    // the properties. Without a window manager there is nothing to wait for.
    XWithdrawWindow(display, window, XScreenNumberOfScreen(attributes.screen));
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    waitUntil([&] { return released(display, window, wmState); });

    // Whatever else the toolkit hinted stays as it set it.
    XWMHints hints = {};
    if (XWMHints *given = XGetWMHints(display, window)) {
        hints = *given;
        XFree(given);
    }
    hints.flags |= StateHint;
    hints.initial_state = iconic ? IconicState : NormalState;
    XSetWMHints(display, window, &hints);
    XMapWindow(display, window);
    XFlush(display);
}

// Xlib's own handlers: each says what went wrong, and ends the program
// through exit, but for the errors that Xlib counts as harmless.
static XIOErrorHandler xlibLostDisplay;
static XErrorHandler xlibRefusedRequest;

// Whether Xlib's handler is ending the program. The failure may have come
// inside a GL call, which holds a lock of the GL library, and freeglut's exit
// handler destroys the GL contexts through that same library: it would wait
// for the lock forever.
static bool xlibEnding = false;

static void endAtOnce()
{
    if (xlibEnding)
        std::_Exit(1);
}

// Exit handlers run last registered first: registered at the first failure,
// after freeglut's, endAtOnce runs before it.
static void endAtOnceOnExit()
{
    static bool registered = false;
    if (!registered)
        registered = std::atexit(endAtOnce) == 0;
    xlibEnding = true;
}

static int lostDisplay(Display *display)
{
    endAtOnceOnExit();
    return xlibLostDisplay(display);
}

static int refusedRequest(Display *display, XErrorEvent *error)
{
    endAtOnceOnExit();
    const int result = xlibRefusedRequest(display, error);
    xlibEnding = false;
    return result;
}

// A window that another client destroys is unmapped first, and freeglut,
// which takes that for the window being hidden, draws it no more: should it
// see the unmapping before it asks the server anything more of the window,
// nothing it asks would ever fail. So the server is asked about a window
// whenever it is hidden, and refuses if the window has gone.
static void askAboutHiddenWindow(int state)
{
    if (state != GLUT_HIDDEN)
        return;
    XWindowAttributes attributes;
    XGetWindowAttributes(glXGetCurrentDisplay(), glXGetCurrentDrawable(), &attributes);
}

void endWhenDestroyed()
{
    glutWindowStatusFunc(askAboutHiddenWindow);
}

void endAtOnceWhenXFails()
{
    // A request written to a server that has gone raises SIGPIPE, which
    // would kill the program before Xlib had a say; ignored, the write fails
    // and Xlib finds the display lost, as it does when a read fails.
    std::signal(SIGPIPE, SIG_IGN);
    xlibLostDisplay = XSetIOErrorHandler(lostDisplay);
    xlibRefusedRequest = XSetErrorHandler(refusedRequest);
}
