// Preloaded into oova by the lost-display test: once signalled (SIGUSR1),
// breaks the X connection as freeglut next makes a context current, so that
// the GL library finds the server gone inside that call, holding its own lock.
// SPDX-License-Identifier: MIT
#include <GL/glx.h>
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

extern "C" Bool glXMakeContextCurrent(Display *display, GLXDrawable draw, GLXDrawable read,
                                      GLXContext context)
{
    using Real = Bool(Display *, GLXDrawable, GLXDrawable, GLXContext);
    static Real *const real = reinterpret_cast<Real *>(dlsym(RTLD_NEXT, "glXMakeContextCurrent"));
    if (breakNext)
        shutdown(ConnectionNumber(display), SHUT_RDWR);
    return real(display, draw, read, context);
}
