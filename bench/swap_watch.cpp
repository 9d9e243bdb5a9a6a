// The interposed glXSwapBuffers: freeglut's swaps reach it before the GLX
// library's, so it sees each window's frame just before it is shown.
// SPDX-License-Identifier: MIT
#include "swap_watch.h"

#include <GL/glx.h>
#include <dlfcn.h>
#include <time.h>

#include <cstddef>

#include "scene/scene.h"

void (*beforeSwap)() = nullptr;
void (*afterSwap)() = nullptr;

static bool watching = false;
static DrawnWindow windows[watchedWindows];
static int windowCount = 0;

void watchSwaps()
{
    windowCount = 0;
    watching = true;
}

void stopWatching()
{
    watching = false;
}

static double secondsOf(clockid_t clock)
{
    timespec now = {};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double monotonicSeconds()
{
    return secondsOf(CLOCK_MONOTONIC);
}

double threadCpuSeconds()
{
    return secondsOf(CLOCK_THREAD_CPUTIME_ID);
}

double processCpuSeconds()
{
    return secondsOf(CLOCK_PROCESS_CPUTIME_ID);
}

int drawnWindows(const DrawnWindow **drawn)
{
    *drawn = windows;
    return windowCount;
}

// The band of the lower status line, in the current window's back buffer:
// from the view's left edge 340 units across and from its bottom edge 11
// units up. No teapot of the word reaches that low, so in a pass without
// status lines the band is background.
//
// The band is read into a buffer of its own, never the heap, so that the
// benchmark's count of allocations sees none of it: large enough for the
// band of a window as large as the private server's screen, 2560 x 1600;
// of a larger one, the rows that fit.
static unsigned char band[2560 * 340 / 400 * (1600 * 11 / 400) * 3];

static long litHudPixels(int width, int height)
{
    const int bandWidth = width * 340 / viewSize;
    if (bandWidth == 0)
        return 0;
    int bandHeight = height * 11 / viewSize;
    if (std::size_t(bandWidth) * bandHeight * 3 > sizeof band)
        bandHeight = int(sizeof band / (std::size_t(bandWidth) * 3));
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, bandWidth, bandHeight, GL_RGB, GL_UNSIGNED_BYTE, band);
    long lit = 0;
    for (std::size_t i = 0; i < std::size_t(bandWidth) * bandHeight * 3; i += 3)
        lit += band[i] >= 230 && band[i + 1] >= 230 && band[i + 2] >= 230;
    return lit;
}

static void record(GLXDrawable drawable)
{
    int i = 0;
    while (i < windowCount && windows[i].drawable != drawable)
        ++i;
    if (i == watchedWindows)
        return;
    if (i == windowCount) {
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        windows[i] = {drawable, 0, viewport[2], viewport[3], litHudPixels(viewport[2], viewport[3])};
        ++windowCount;
    }
    ++windows[i].swaps;
}

extern "C" void glXSwapBuffers(Display *display, GLXDrawable drawable)
{
    using Swap = void (*)(Display *, GLXDrawable);
    static const Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    if (!watching) {
        real(display, drawable);
        return;
    }
    if (beforeSwap)
        beforeSwap();
    record(drawable);
    real(display, drawable);
    if (afterSwap)
        afterSwap();
}
