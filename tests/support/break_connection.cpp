// Preloaded into oova by the lost-display test: once signalled (SIGUSR1),
// breaks the program's X connection at the next XGetGeometry, which the GL
// library makes within its own calls, as a server that goes away then does.
// SPDX-License-Identifier: MIT
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <sys/socket.h>

#include <csignal>

static volatile std::sig_atomic_t breakNext = 0;

static void armBreak(int)
{
    breakNext = 1;
}

__attribute__((constructor)) static void installSignal()
{
    std::signal(SIGUSR1, armBreak);
}

extern "C" Status XGetGeometry(Display *display, Drawable drawable, Window *root, int *x, int *y,
                               unsigned int *width, unsigned int *height,
                               unsigned int *borderWidth, unsigned int *depth)
{
    using Real = Status(Display *, Drawable, Window *, int *, int *, unsigned int *,
                        unsigned int *, unsigned int *, unsigned int *);
    static Real *const real = reinterpret_cast<Real *>(dlsym(RTLD_NEXT, "XGetGeometry"));
    if (breakNext)
        shutdown(ConnectionNumber(display), SHUT_RDWR);
    return real(display, drawable, root, x, y, width, height, borderWidth, depth);
}
