// Preloaded into oova by the lost-display test: once signalled, breaks the X
// connection as freeglut next makes a context current, so that the GL library
// finds the server gone inside that call, holding its own lock. On SIGUSR1 it
// breaks the connection; on SIGUSR2 as a request being written finds it
// broken when the server goes: the write raises SIGPIPE as well.
// SPDX-License-Identifier: MIT
#include <GL/glx.h>
#include <dlfcn.h>
#include <sys/socket.h>

#include <csignal>

// The signal that asked for the break, 0 until one has.
static volatile std::sig_atomic_t breakAsked = 0;

static void armBreak(int signal)
{
    breakAsked = signal;
}

__attribute__((constructor)) static void installSignals()
{
    std::signal(SIGUSR1, armBreak);
    std::signal(SIGUSR2, armBreak);
}

extern "C" Bool glXMakeContextCurrent(Display *display, GLXDrawable draw, GLXDrawable read,
                                      GLXContext context)
{
    using Real = Bool(Display *, GLXDrawable, GLXDrawable, GLXContext);
    static Real *const real = reinterpret_cast<Real *>(dlsym(RTLD_NEXT, "glXMakeContextCurrent"));
    if (breakAsked) {
        shutdown(ConnectionNumber(display), SHUT_RDWR);
        if (breakAsked == SIGUSR2)
            std::raise(SIGPIPE);
    }
    return real(display, draw, read, context);
}
