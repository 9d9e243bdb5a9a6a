// Start-up timing. Each round runs in a forked child, so every round starts
// cold; the median and range of every step over the rounds go into the
// benchmark's context (and so its JSON) and are printed.
// SPDX-License-Identifier: MIT
#include "startup.h"

#include <GL/glx.h>
#include <GL/glut.h>
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>

#include "app/views.h"
#include "draw/hud.h"

using Clock = std::chrono::steady_clock;

constexpr int maxRounds = 15;
constexpr int maxSteps = 8;

// A set of steps fills in one figure per step, in milliseconds; false if
// a step failed.
using Steps = bool (*)(double *ms);

static const char *const glxSteps[] = {
    "glx.connect",
    "glx.driver_load",
    "glx.window_create_map",
    "glx.context_create",
    "glx.make_current",
    "glx.first_clear_swap",
};

static const char *const programSteps[] = {
    "glutInit",
    "createMainWindow",
    "createZoomWindow",
    "font_block",
    "first_main_frame",
    "first_zoom_frame",
    "total",
};

// The command line each child hands to glutInit.
static int childArgc;
static char **childArgv;

// Milliseconds since `since`, which moves on to now.
static double lap(Clock::time_point &since)
{
    const Clock::time_point now = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - since).count();
    since = now;
    return ms;
}

// The same framebuffer the program asks for: RGBA, double-buffered, depth.
static const int framebuffer[] = {
    GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DOUBLEBUFFER, True, GLX_DEPTH_SIZE, 1,
    GLX_RED_SIZE,    1,            GLX_GREEN_SIZE,   1,    GLX_BLUE_SIZE,  1,
    None,
};

// What glutCreateWindow does for the main window, one GLX step at a time.
// The first GLX request loads and sets up Mesa's driver.
static bool runGlxSteps(double *ms)
{
    Clock::time_point t = Clock::now();
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    ms[0] = lap(t);

    int found = 0;
    GLXFBConfig *configs = glXChooseFBConfig(display, DefaultScreen(display), framebuffer, &found);
    if (!configs || found == 0)
        return false;
    ms[1] = lap(t);

    XVisualInfo *visual = glXGetVisualFromFBConfig(display, configs[0]);
    const Window root = RootWindow(display, visual->screen);
    XSetWindowAttributes attributes = {};
    attributes.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    const Window window = XCreateWindow(display, root, 0, 0, mainWidth, mainHeight, 0,
                                        visual->depth, InputOutput, visual->visual, CWColormap,
                                        &attributes);
    XMapWindow(display, window);
    XSync(display, False);
    ms[2] = lap(t);

    GLXContext context = glXCreateNewContext(display, configs[0], GLX_RGBA_TYPE, nullptr, True);
    if (!context)
        return false;
    ms[3] = lap(t);

    glXMakeContextCurrent(display, window, window, context);
    ms[4] = lap(t);

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glXSwapBuffers(display, window);
    glFinish();
    ms[5] = lap(t);
    return true;
}

// The program's own start-up. The main view builds the font block inside
// its first frame; building it just before splits the block from the rest
// of that frame.
static bool runProgramSteps(double *ms)
{
    Clock::time_point start = Clock::now();
    Clock::time_point t = start;
    glutInit(&childArgc, childArgv);
    ms[0] = lap(t);
    const int mainWindow = createMainWindow();
    ms[1] = lap(t);
    const int zoomWindow = createZoomWindow();
    ms[2] = lap(t);

    glutSetWindow(mainWindow);
    strokeText("");
    glFinish();
    ms[3] = lap(t);
    displayMain();
    glFinish();
    ms[4] = lap(t);
    glutSetWindow(zoomWindow);
    displayZoom();
    glFinish();
    ms[5] = lap(t);
    ms[6] = lap(start);
    return true;
}

// Runs steps in a fresh child process and reads its figures back.
static bool inChild(Steps steps, double *ms, int count)
{
    int channel[2];
    if (pipe(channel) != 0)
        return false;
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const bool ok = steps(ms);
        const ssize_t size = ssize_t(sizeof *ms) * count;
        _exit(ok && write(channel[1], ms, size_t(size)) == size ? 0 : 1);
    }
    close(channel[1]);
    const ssize_t size = ssize_t(sizeof *ms) * count;
    const bool got = child > 0 && read(channel[0], ms, size_t(size)) == size;
    close(channel[0]);
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    return got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

static void timeRounds(const char *const *names, int count, Steps steps, int rounds)
{
    double ms[maxRounds][maxSteps];
    for (int r = 0; r < rounds; ++r) {
        if (!inChild(steps, ms[r], count)) {
            std::fprintf(stderr, "oova_bench: start-up steps from %s on failed; not timed\n",
                         names[0]);
            return;
        }
    }
    for (int i = 0; i < count; ++i) {
        // Rounds not run sort last.
        double sorted[maxRounds];
        for (int r = 0; r < maxRounds; ++r)
            sorted[r] = r < rounds ? ms[r][i] : HUGE_VAL;
        std::sort(std::begin(sorted), std::end(sorted));
        char median[32], range[64];
        std::snprintf(median, sizeof median, "%.2f", sorted[rounds / 2]);
        std::snprintf(range, sizeof range, "%.2f to %.2f", sorted[0], sorted[rounds - 1]);
        benchmark::AddCustomContext(std::string("startup_ms.") + names[i], median);
        benchmark::AddCustomContext(std::string("startup_range_ms.") + names[i], range);
        std::printf("start-up  %-24s %9s ms  (%s over %d runs)\n", names[i], median, range,
                    rounds);
    }
}

void timeStartup(int argc, char **argv, int rounds)
{
    childArgc = argc;
    childArgv = argv;
    rounds = std::clamp(rounds, 1, maxRounds);
    static_assert(std::size(glxSteps) <= maxSteps && std::size(programSteps) <= maxSteps);
    timeRounds(glxSteps, int(std::size(glxSteps)), runGlxSteps, rounds);
    timeRounds(programSteps, int(std::size(programSteps)), runProgramSteps, rounds);
}
