// A small X client for the end-to-end tests: lists the top-level windows a
// given process owns, and closes a window as a window manager does.
// SPDX-License-Identifier: MIT
//
//   oova_x11_window list PID      one line "ID NAME" per window of process PID
//   oova_x11_window close WINDOW  send WINDOW a WM_DELETE_WINDOW client message
#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The X server knows which process each of its clients is (X-Resource
// extension), so a test can tell its own oova's windows from any other
// window on the server, even one that carries the same title.
static pid_t ownerPid(Display *display, Window window)
{
    XResClientIdSpec query = {window, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue *ids = nullptr;
    pid_t pid = -1;
    if (XResQueryClientIds(display, 1, &query, &count, &ids) == Success) {
        for (long i = 0; i < count; ++i)
            if (XResGetClientIdType(&ids[i]) == XRES_CLIENT_ID_PID)
                pid = XResGetClientPid(&ids[i]);
        XResClientIdsDestroy(count, ids);
    }
    return pid;
}

static int listWindows(Display *display, pid_t pid)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 1;
    for (unsigned int i = 0; i < count; ++i) {
        if (ownerPid(display, children[i]) != pid)
            continue;
        char *name = nullptr;
        XFetchName(display, children[i], &name);
        std::printf("%lu %s\n", children[i], name ? name : "");
        XFree(name);
    }
    XFree(children);
    return 0;
}

// What a window manager sends when the user closes a window that takes part
// in the WM_DELETE_WINDOW protocol.
static int closeWindow(Display *display, Window window)
{
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    if (!XSendEvent(display, window, False, NoEventMask, &event))
        return 1;
    XSync(display, False);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "list") != 0 && std::strcmp(argv[1], "close") != 0)) {
        std::fprintf(stderr, "usage: %s list PID | close WINDOW\n", argv[0]);
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 1;
    }
    const unsigned long value = std::strtoul(argv[2], nullptr, 0);
    const int status = std::strcmp(argv[1], "list") == 0
                           ? listWindows(display, pid_t(value))
                           : closeWindow(display, Window(value));
    XCloseDisplay(display);
    return status;
}
