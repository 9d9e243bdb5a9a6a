// A stand-in for oova that the package's smoke test must fail: two windows
// with oova's titles, sizes and places that never show, or show no lit word.
// OOVA_STAND_IN names the fault; it runs until it is killed.
// SPDX-License-Identifier: MIT
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "design.h"

namespace {

enum class Fault {
    Unmapped,   // created, never mapped
    Unviewable, // mapped inside a parent that is not
    Clear,      // shown, the clear colour alone
    Flat,       // shown, the clear colour and one flat block of a letter's colour
};

struct Mode {
    const char *name;
    Fault fault;
};

const Mode modes[] = {
    {"unmapped",   Fault::Unmapped},
    {"unviewable", Fault::Unviewable},
    {"clear",      Fault::Clear},
    {"flat",       Fault::Flat},
};

// A colour of the design as a 24-bit TrueColor pixel.
unsigned long pixel(const float *rgb)
{
    unsigned long value = 0;
    for (int i = 0; i < 3; ++i)
        value = value << 8 | static_cast<unsigned long>(rgb[i] * 255.0f + 0.5f);
    return value;
}

Window openWindow(Display *display, Window parent, int x, int y, int width, int height,
                  unsigned long background)
{
    return XCreateSimpleWindow(display, parent, x, y, static_cast<unsigned>(width),
                               static_cast<unsigned>(height), 0, 0, background);
}

// One of oova's windows, by its place and title in the design.
Window openWindow(Display *display, Window parent, const design::Window &place,
                  unsigned long background)
{
    const Window window =
        openWindow(display, parent, place.x, place.y, place.width, place.height, background);
    XStoreName(display, window, place.title);
    return window;
}

} // namespace

int main()
{
    const char *asked = std::getenv("OOVA_STAND_IN");
    const Mode *mode = nullptr;
    for (const Mode &m : modes)
        if (asked && std::strcmp(asked, m.name) == 0)
            mode = &m;
    if (!mode) {
        std::fprintf(stderr, "OOVA_STAND_IN names no fault of this stand-in\n");
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    const Window root = DefaultRootWindow(display);
    const unsigned long clear = pixel(design::clearColour);
    Window parent = root;
    if (mode->fault == Fault::Unviewable)
        parent = openWindow(display, root, design::mainWindow, clear);
    for (const design::Window &place : {design::mainWindow, design::zoomWindow}) {
        const Window window = openWindow(display, parent, place, clear);
        if (mode->fault == Fault::Flat)
            XMapWindow(display, openWindow(display, window, place.width / 4, place.height / 4,
                                           place.width / 2, place.height / 2,
                                           pixel(design::letters[0].ambient)));
        if (mode->fault != Fault::Unmapped)
            XMapWindow(display, window);
    }
    XFlush(display);
    for (XEvent event;;)
        XNextEvent(display, &event);
}
