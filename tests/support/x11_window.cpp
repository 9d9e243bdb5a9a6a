// The end-to-end tests' X client: finds a process's windows, closes a window
// as a window manager does, names the window under the pointer, sums up what
// a window shows, so a test can see it draw, or gives all of it, and tells
// what its visual gives.
// SPDX-License-Identifier: MIT
//
//   oova_x11_window list PID       one line "ID NAME" per window of process PID
//   oova_x11_window close WINDOW   send WINDOW a WM_DELETE_WINDOW client message
//   oova_x11_window pointer        the innermost window under the pointer
//   oova_x11_window caps           1 while Caps Lock is on, else 0
//   oova_x11_window picture WINDOW a digest of the pixels WINDOW shows
//   oova_x11_window changes WINDOW the digest, then a line with the new one
//                                  each time it changes, until WINDOW goes
//   oova_x11_window pixels WINDOW  the pixels WINDOW shows, row by row from the
//                                  top, as bytes: red, green, blue
//   oova_x11_window modes WINDOW   one line "NAME BIT MET" per GLUT display-mode
//                                  bit: whether WINDOW's visual gives it
#include <GL/glut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/Xdamage.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

// Windows come and go while a test runs (a window manager's frames among
// them), so a window that has gone while being asked about is passed over;
// any other error ends the command, as Xlib's own handler would.
static int passOverGoneWindows(Display *display, XErrorEvent *error)
{
    if (error->error_code == BadWindow)
        return 0;
    char text[256];
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "oova_x11_window: X error: %s\n", text);
    std::exit(1);
}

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

// Prints the windows of process pid below window whose parent is not its
// own: the top-level windows it made, whether they are children of the root
// or a window manager has put them in frames of its own.
static void listBelow(Display *display, Window window, bool parentIsOwn, pid_t pid)
{
    const bool own = ownerPid(display, window) == pid;
    if (own && !parentIsOwn) {
        char *name = nullptr;
        XFetchName(display, window, &name);
        std::printf("%lu %s\n", window, name ? name : "");
        XFree(name);
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return;
    for (unsigned int i = 0; i < count; ++i)
        listBelow(display, children[i], own, pid);
    XFree(children);
}

static int listWindows(Display *display, unsigned long pid)
{
    listBelow(display, DefaultRootWindow(display), false, pid_t(pid));
    return 0;
}

// What a window manager sends when the user closes a window that takes part
// in the WM_DELETE_WINDOW protocol.
static int closeWindow(Display *display, unsigned long window)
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

// The window that a click would reach: under a window manager a program's
// window, not the frame around it.
static int pointerWindow(Display *display, unsigned long)
{
    Window window = DefaultRootWindow(display), child = window, root = 0;
    int rootX, rootY, x, y;
    unsigned int buttons;
    while (child != None) {
        window = child;
        if (!XQueryPointer(display, window, &root, &child, &rootX, &rootY, &x, &y, &buttons))
            return 1;
    }
    std::printf("%lu\n", window);
    return 0;
}

// Whether Caps Lock is on: the lock modifier in the state of the keyboard,
// which the server keeps for every client until the key is pressed again.
static int capsLock(Display *display, unsigned long)
{
    Window root, child;
    int rootX, rootY, x, y;
    unsigned int state;
    if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y,
                       &state))
        return 1;
    std::printf("%d\n", (state & LockMask) ? 1 : 0);
    return 0;
}

// The pixels the server shows in the whole of window, or null: parts that
// other windows cover show those windows. xwd and ImageMagick's import give
// only the part on the screen, and a compositor may place a window partly
// beyond its edges.
static XImage *windowImage(Display *display, unsigned long window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return nullptr;
    return XGetImage(display, window, 0, 0, unsigned(attributes.width),
                     unsigned(attributes.height), AllPlanes, ZPixmap);
}

// A digest of the pixels the server shows in window, into digest: FNV-1a's
// steps, taken a 64-bit word at a time (a row's last bytes short of a word
// one by one), since the tests ask for one each time a window draws. Each
// step maps the digest so far one to one, so a picture that differs from
// another in one word never has its digest. False if the window has gone.
static bool digestOf(Display *display, unsigned long window, std::uint64_t *digest)
{
    XImage *image = windowImage(display, window);
    if (!image)
        return false;
    // Each row's pixels, not the padding after them.
    const long rowBytes = long(image->width) * image->bits_per_pixel / 8;
    const std::uint64_t prime = 1099511628211u;
    *digest = 14695981039346656037u;
    for (int y = 0; y < image->height; ++y) {
        const unsigned char *row =
            reinterpret_cast<const unsigned char *>(image->data) + long(y) * image->bytes_per_line;
        long i = 0;
        for (std::uint64_t word; i + long(sizeof word) <= rowBytes; i += long(sizeof word)) {
            std::memcpy(&word, row + i, sizeof word);
            *digest = (*digest ^ word) * prime;
        }
        for (; i < rowBytes; ++i)
            *digest = (*digest ^ row[i]) * prime;
    }
    XDestroyImage(image);
    return true;
}

static void printDigest(std::uint64_t digest)
{
    std::printf("%016llx\n", static_cast<unsigned long long>(digest));
    std::fflush(stdout);
}

static int pictureDigest(Display *display, unsigned long window)
{
    std::uint64_t digest;
    if (!digestOf(display, window, &digest))
        return 1;
    printDigest(digest);
    return 0;
}

// The digest of what window shows, then each new one as it changes, until
// the window is destroyed (status 1). The server tells (DAMAGE extension)
// each time something is drawn in the window, and only then is the picture
// read again: a test waiting for frames costs a picture a frame, not one
// every few milliseconds.
static int pictureChanges(Display *display, unsigned long window)
{
    int damageEvent, damageError;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "oova_x11_window: the X server has no DAMAGE extension\n");
        return 1;
    }
    XSelectInput(display, window, StructureNotifyMask);
    const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
    std::uint64_t shown;
    if (!digestOf(display, window, &shown))
        return 1;
    printDigest(shown);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == DestroyNotify && event.xdestroywindow.window == window)
            return 1;
        if (event.type != damageEvent + XDamageNotify)
            continue;
        XDamageSubtract(display, damage, None, None);
        std::uint64_t now;
        if (!digestOf(display, window, &now))
            return 1;
        if (now != shown)
            printDigest(shown = now);
    }
}

// A pixel's channel under mask, from 0 to 255.
static unsigned char channel(unsigned long pixel, unsigned long mask)
{
    if (!mask)
        return 0;
    const int shift = __builtin_ctzl(mask);
    const unsigned long most = mask >> shift;
    return static_cast<unsigned char>(((pixel & mask) >> shift) * 255 / most);
}

// Each pixel the server shows in window as its red, green and blue bytes,
// read through the masks of the window's visual.
static int pixelBytes(Display *display, unsigned long window)
{
    XImage *image = windowImage(display, window);
    if (!image)
        return 1;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const unsigned char rgb[] = {channel(pixel, image->red_mask),
                                         channel(pixel, image->green_mask),
                                         channel(pixel, image->blue_mask)};
            std::fwrite(rgb, 1, sizeof rgb, stdout);
        }
    XDestroyImage(image);
    return 0;
}

// The GLUT display-mode bits and the GLX attribute of a visual that gives
// each: a visual gives the bit when the attribute is nonzero, or for the
// colour-index bit when it is zero (the visual is RGBA).
static const struct {
    const char *name;
    unsigned int bit;
    int attribute;
    bool givenWhenZero;
} modeBits[] = {
    // name              bit               attribute            givenWhenZero
    {"GLUT_INDEX",       GLUT_INDEX,       GLX_RGBA,            true},
    {"GLUT_DOUBLE",      GLUT_DOUBLE,      GLX_DOUBLEBUFFER,    false},
    {"GLUT_ACCUM",       GLUT_ACCUM,       GLX_ACCUM_RED_SIZE,  false},
    {"GLUT_ALPHA",       GLUT_ALPHA,       GLX_ALPHA_SIZE,      false},
    {"GLUT_DEPTH",       GLUT_DEPTH,       GLX_DEPTH_SIZE,      false},
    {"GLUT_STENCIL",     GLUT_STENCIL,     GLX_STENCIL_SIZE,    false},
    {"GLUT_MULTISAMPLE", GLUT_MULTISAMPLE, GLX_SAMPLES,         false},
    {"GLUT_STEREO",      GLUT_STEREO,      GLX_STEREO,          false},
};

// What the GLX visual of a window made by someone else gives, as GLX tells
// it of that visual: the window's own buffers are those of its visual.
static int displayModes(Display *display, unsigned long window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return 1;
    XVisualInfo wanted;
    wanted.visualid = XVisualIDFromVisual(attributes.visual);
    int count = 0;
    XVisualInfo *visual = XGetVisualInfo(display, VisualIDMask, &wanted, &count);
    int usesGL = 0;
    if (!visual || glXGetConfig(display, visual, GLX_USE_GL, &usesGL) != Success || !usesGL) {
        std::fprintf(stderr, "oova_x11_window: visual 0x%lx of window %lu has no GL\n",
                     wanted.visualid, window);
        XFree(visual);
        return 1;
    }
    int status = 0;
    for (const auto &mode : modeBits) {
        int value = 0;
        if (glXGetConfig(display, visual, mode.attribute, &value) != Success)
            status = 1;
        std::printf("%s %u %d\n", mode.name, mode.bit, (value == 0) == mode.givenWhenZero);
    }
    XFree(visual);
    return status;
}

static const struct {
    const char *name;
    bool takesArgument;
    int (*run)(Display *display, unsigned long argument);
} commands[] = {
    // name      argument  run
    {"list",    true,  listWindows},
    {"close",   true,  closeWindow},
    {"pointer", false, pointerWindow},
    {"caps",    false, capsLock},
    {"picture", true,  pictureDigest},
    {"changes", true,  pictureChanges},
    {"pixels",  true,  pixelBytes},
    {"modes",   true,  displayModes},
};

int main(int argc, char **argv)
{
    const auto *command = std::begin(commands);
    while (command != std::end(commands) &&
           !(argc == 2 + command->takesArgument && std::strcmp(argv[1], command->name) == 0))
        ++command;
    if (command == std::end(commands)) {
        std::fprintf(stderr, "usage: %s list PID | close WINDOW | pointer | caps |"
                             " picture WINDOW | changes WINDOW | pixels WINDOW | modes WINDOW\n",
                     argv[0]);
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 1;
    }
    XSetErrorHandler(passOverGoneWindows);
    const int status =
        command->run(display, command->takesArgument ? std::strtoul(argv[2], nullptr, 0) : 0);
    XCloseDisplay(display);
    return status;
}
