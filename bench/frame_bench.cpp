// The frame benchmark: the real program's frame rate, CPU and memory, what
// each view's display pass costs on the private X server and how it splits
// between the draw calls and the swap, the floor under every frame, the
// program's own CPU work per frame, how the cost grows with the window and
// with the number of teapots, what a display-list teapot would save, heap
// allocations per frame, resident memory over a long run and the real
// program's start-up. `make bench` runs the headline cases and `make
// bench-full` all of them; both render the report. With --check, each case
// runs once, briefly, and reports only what it drew, for the tests.
// SPDX-License-Identifier: MIT
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "alloc_count.h"
#include "app/views.h"
#include "draw/hud.h"
#include "draw/word.h"
#include "first_swaps.h"
#include "private_display.h"
#include "scene/scene.h"
#include "swap_watch.h"
#include "teapot_list.h"

using Clock = std::chrono::steady_clock;

static int mainWindow = 0, zoomWindow = 0;
// Their X windows, which the swaps name.
static unsigned long mainDrawable = 0, zoomDrawable = 0;

// Window sizes from 256 x 200 to 2048 x 1600, each about twice the area of
// the one before, the program's two sizes among them.
static const int scalingSizes[][2] = {
    { 256,  200}, { 362,  283}, { 512,  400}, { 724,  566},
    {1024,  800}, {1448, 1131}, {2048, 1600},
};

// The counted runs of both passes: frames drawn first, so that Mesa's
// one-off allocations (shader variants, buffers) are behind us, and frames
// counted. The short count of allocations per frame is for the quick
// report; the soak reads resident memory too, after a longer warm-up.
// --check draws a frame or two of each, enough to show what they draw.
static const struct {
    const char *name;
    int warmUp, frames, checkWarmUp, checkFrames;
    bool readsMemory;
} countedRuns[] = {
    {"BM_FrameAllocations",  50,   200, 1, 2, false},
    {"BM_Soak",             500, 10000, 1, 2, true },
};

// Start-ups of the real program timed in each repetition, each a process of
// its own; and how long one may take before it counts as failed.
static const int startupRuns = 3;
static const int startupDeadlineMs = 30000;

// The real program's frames: in each repetition a fresh process, left to
// draw for a warm-up (its first frames compile llvmpipe's shaders), then
// counted over a window; --check counts a short window at once.
static const double programWarmUpSeconds = 1.0, programWindowSeconds = 2.0;
static const double checkWindowSeconds = 0.2;

// The teapot-count series: the main window's frame with this many teapots in
// place of the word, the word's own count among them.
static const int teapotCounts[] = {1, 2, 4, 8, 16, 32, 43, 64, 128};

// One frame as the main loop runs it, then glFinish so that the renderer's
// work on the frame is inside the time.
static void mainFrame()
{
    glutSetWindow(mainWindow);
    displayMain();
    glFinish();
}

static void zoomFrame()
{
    glutSetWindow(zoomWindow);
    displayZoom();
    glFinish();
}

// How long the threads of a process have been ready to run but waiting for
// a core, from the kernel's schedstat of each, in milliseconds: one thread,
// and all the others together. Other work on the same cores shows there
// first.
struct Waits {
    double threadMs, othersMs;
};

// Of process `process` ("self", or a pid) and its thread `thread`.
static Waits waits(const std::string &process, const std::string &thread)
{
    const std::string tasks = "/proc/" + process + "/task/";
    Waits found = {};
    DIR *listing = opendir(tasks.c_str());
    while (const dirent *task = listing ? readdir(listing) : nullptr) {
        if (task->d_name[0] == '.')
            continue;
        std::ifstream schedstat(tasks + task->d_name + "/schedstat");
        double onCpuNs = 0, waitedNs = 0;
        if (schedstat >> onCpuNs >> waitedNs)
            (thread == task->d_name ? found.threadMs : found.othersMs) += waitedNs / 1e6;
    }
    if (listing)
        closedir(listing);
    return found;
}

// CPU time of the whole process, every thread's, the renderer's workers
// among them, in milliseconds, and its threads' waits: the calling thread's
// and the others'.
struct Usage {
    double processCpuMs;
    Waits waited;
};

static Usage usage()
{
    return {processCpuSeconds() * 1e3, waits("self", std::to_string(gettid()))};
}

// A figure that the report gives per iteration: per frame in the frame cases.
static void perIteration(benchmark::State &state, const char *key, double total)
{
    state.counters[key] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
}

// Google Benchmark's CPU time is the calling thread's; this adds the whole
// process's per frame, so the rasteriser threads' share is the difference,
// and how long per frame the calling thread waited for a core (other work
// on the same cores shows there first) and the other threads did together.
static void reportUsage(benchmark::State &state, const Usage &start)
{
    const Usage end = usage();
    perIteration(state, "process_cpu_ms", end.processCpuMs - start.processCpuMs);
    perIteration(state, "waited_for_core_ms", end.waited.threadMs - start.waited.threadMs);
    perIteration(state, "others_waited_for_core_ms", end.waited.othersMs - start.waited.othersMs);
}

static void reportAllocations(benchmark::State &state, const AllocCount &seen, double frames)
{
    state.counters["allocs_per_frame"] = double(seen.all) / frames;
    state.counters["own_allocs_per_frame"] = double(seen.own) / frames;
}

// What the watched swaps drew, per window by its role: frames (per
// iteration, or of one run), the size of the first frame's picture and its
// lit pixels in the lower status line's band. A window that drew nothing
// has no counters.
static void reportDrawn(benchmark::State &state, const DrawnWindow *drawn, int count,
                        unsigned long mainId, unsigned long zoomId,
                        benchmark::Counter::Flags frames = benchmark::Counter::kAvgIterations)
{
    for (int i = 0; i < count; ++i) {
        const DrawnWindow &w = drawn[i];
        const std::string role =
            w.drawable == mainId ? "main" : w.drawable == zoomId ? "zoom" : "other";
        state.counters[role + "_frames"] = benchmark::Counter(double(w.swaps), frames);
        state.counters[role + "_width"] = w.width;
        state.counters[role + "_height"] = w.height;
        state.counters[role + "_hud_pixels"] = double(w.hudPixels);
    }
}

static void reportWatchedSwaps(benchmark::State &state)
{
    stopWatching();
    const DrawnWindow *drawn = nullptr;
    const int count = drawnWindows(&drawn);
    reportDrawn(state, drawn, count, mainDrawable, zoomDrawable);
}

// A moment of the calling thread: the wall clock, its own CPU and its whole
// process's, in milliseconds.
struct Stamp {
    double wallMs, threadCpuMs, processCpuMs;
};

static Stamp stamp()
{
    return {monotonicSeconds() * 1e3, threadCpuSeconds() * 1e3, processCpuSeconds() * 1e3};
}

// A frame's two stages, added up over the frames: the swaps, each from the
// call of glXSwapBuffers to its return, in which llvmpipe's rasteriser
// threads draw the frame's pixels while the calling thread waits, and the
// picture is copied to the X server; and the rest, the draw calls, in which
// the calling thread transforms, lights and bins the triangles.
struct Stages {
    Stamp frames, swaps;
};

static void addStage(Stamp &total, const Stamp &from, const Stamp &to)
{
    total.wallMs += to.wallMs - from.wallMs;
    total.threadCpuMs += to.threadCpuMs - from.threadCpuMs;
    total.processCpuMs += to.processCpuMs - from.processCpuMs;
}

static Stages stages;
static Stamp swapBegan;

static void swapBegins()
{
    swapBegan = stamp();
}

static void swapEnds()
{
    addStage(stages.swaps, swapBegan, stamp());
}

static void reportStages(benchmark::State &state)
{
    const Stamp &all = stages.frames, &swaps = stages.swaps;
    perIteration(state, "draw_ms", all.wallMs - swaps.wallMs);
    perIteration(state, "draw_thread_cpu_ms", all.threadCpuMs - swaps.threadCpuMs);
    perIteration(state, "draw_process_cpu_ms", all.processCpuMs - swaps.processCpuMs);
    perIteration(state, "swap_ms", swaps.wallMs);
    perIteration(state, "swap_thread_cpu_ms", swaps.threadCpuMs);
    perIteration(state, "swap_process_cpu_ms", swaps.processCpuMs);
}

// Times `frame`, one frame as the main loop draws it per iteration, in the
// window it draws in, and reports what those frames drew and how they
// split between their stages.
static void timeFrames(benchmark::State &state, void (*frame)())
{
    const Usage start = usage();
    stages = {};
    beforeSwap = swapBegins;
    afterSwap = swapEnds;
    watchSwaps();
    for (auto _ : state) {
        const Stamp begin = stamp();
        frame();
        addStage(stages.frames, begin, stamp());
    }
    beforeSwap = afterSwap = nullptr;
    reportWatchedSwaps(state);
    reportUsage(state, start);
    reportStages(state);
}

// What `pass` draws into the current window's back buffer, width x height
// from the bottom left, with the scene as it starts: the word still, clear of
// the status lines. The running scene is put back afterwards.
static std::vector<unsigned char> stillPicture(void (*pass)(), int width, int height)
{
    const SceneState running = scene;
    scene = SceneState{};
    pass();
    scene = running;
    std::vector<unsigned char> rgb(std::size_t(width) * height * 3);
    readBackPixels(width, height, rgb.data());
    return rgb;
}

// Each view's pass as the program draws it, and the same pass with every
// teapot replayed from a display list: an upper bound on what compiling the
// teapot once would save, as the program itself does not. The bound stands
// only if both draw the same picture.
static void BM_View(benchmark::State &state, void (*frame)(), void (*pass)(), bool teapotFromList)
{
    if (teapotFromList) {
        // One frame makes the pass's window current.
        frame();
        const int width = glutGet(GLUT_WINDOW_WIDTH), height = glutGet(GLUT_WINDOW_HEIGHT);
        const std::vector<unsigned char> drawn = stillPicture(pass, width, height);
        useTeapotLists(true);
        if (stillPicture(pass, width, height) != drawn) {
            useTeapotLists(false);
            state.SkipWithError("the teapot from a display list draws another picture");
            return;
        }
    }
    timeFrames(state, frame);
    useTeapotLists(false);
}

// The floor under every frame: clearing both buffers and the swap, in the
// current window.
static void clearSwap()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glutSwapBuffers();
    glFinish();
}

static void BM_ClearSwap(benchmark::State &state, const int *window)
{
    glutSetWindow(*window);
    timeFrames(state, clearSwap);
}

// Both windows' frames as the program's main loop draws them: one turn of
// freeglut's loop, which handles the X events and calls each window's
// display callback, as each has asked for its next frame; no glFinish.
static void loopFrames()
{
    glutMainLoopEvent();
}

// freeglut's loop draws a window only once it has seen the window shown, and
// on a busy machine the windows' first events may still be on their way: so
// the loop turns, untimed, until it has drawn both, or for 10 s at most.
static void loopUntilBothDrawn()
{
    watchSwaps();
    const double deadline = monotonicSeconds() + 10.0;
    const DrawnWindow *drawn = nullptr;
    while (drawnWindows(&drawn) < 2 && monotonicSeconds() < deadline) {
        glutPostWindowRedisplay(mainWindow);
        glutPostWindowRedisplay(zoomWindow);
        glutMainLoopEvent();
    }
    stopWatching();
}

static void BM_FramePair(benchmark::State &state)
{
    loopUntilBothDrawn();
    glutPostWindowRedisplay(mainWindow);
    glutPostWindowRedisplay(zoomWindow);
    timeFrames(state, loopFrames);
}

// The main window's frame with teapotCount teapots and nothing else: the
// projection and camera of both views, a clear, then each teapot drawn by
// the program's own drawTeapot in the first letter's material and spun by
// the scene's angle, on a grid 25 units apart, as the glyphs' straight
// strokes stand, 16 to a row from the view's top left.
static int teapotCount = 0;

static void teapotsFrame()
{
    glutSetWindow(mainWindow);
    setProjectionAndCamera();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const Letter &letter = word[0];
    for (int i = 0; i < teapotCount; ++i) {
        glPushMatrix();
        glTranslatef(-187.5f + 25.0f * float(i % 16), 187.5f - 25.0f * float(i / 16), 0.0f);
        drawTeapot(letter.ambient.r, letter.ambient.g, letter.ambient.b, letter.diffuse.r,
                   letter.diffuse.g, letter.diffuse.b, scene.teaAngle);
        glPopMatrix();
    }
    glutSwapBuffers();
    glFinish();
}

static void BM_Teapots(benchmark::State &state)
{
    teapotCount = int(state.range(0));
    timeFrames(state, teapotsFrame);
}

// The program's own CPU work in a main-view frame, without OpenGL: the two
// animation steps, and formatting both HUD lines.
static void BM_AnimationStep(benchmark::State &state)
{
    startCounting();
    for (auto _ : state) {
        advanceWord();
        advanceSpin();
        benchmark::ClobberMemory();
    }
    reportAllocations(state, stopCounting(), double(state.iterations()));
}

static void BM_HudFormat(benchmark::State &state)
{
    char line[hudTextSize];
    startCounting();
    for (auto _ : state) {
        for (int i = 0; i < hudLineCount; ++i) {
            formatHudLine(i, scene, line, sizeof line);
            benchmark::DoNotOptimize(line);
        }
    }
    reportAllocations(state, stopCounting(), double(state.iterations()));
}

// Asks for a main window of width x height, then handles the toolkit's
// pending events (its display callbacks among them) for at least 50 ms and
// until the window has that viewport; false if it has not within 5 s.
static bool resizeMain(int width, int height)
{
    glutSetWindow(mainWindow);
    glutReshapeWindow(width, height);
    const Clock::time_point start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(5)) {
        glutMainLoopEvent();
        glutSetWindow(mainWindow);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        if (viewport[2] == width && viewport[3] == height &&
            Clock::now() - start >= std::chrono::milliseconds(50))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// The main pass in the main window itself, resized to each size of the
// series, so that every frame is the program's own, status lines included;
// the window takes its own size again after each case.
static void BM_MainViewAt(benchmark::State &state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    if (!resizeMain(width, height)) {
        state.SkipWithError("the main window did not take its new size within 5 s");
        return;
    }
    timeFrames(state, mainFrame);
    if (!resizeMain(mainWidth, mainHeight))
        state.SkipWithError("the main window did not take its own size again within 5 s");
}

static long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

static void add(AllocCount &total, const AllocCount &more)
{
    total.all += more.all;
    total.own += more.own;
}

// Both passes `frames` times in turn, as the main loop draws them, adding up
// every heap allocation made while each runs, switching to its window
// included, on every thread.
static void countedFrames(int frames, AllocCount &mainSeen, AllocCount &zoomSeen)
{
    for (int i = 0; i < frames; ++i) {
        startCounting();
        mainFrame();
        add(mainSeen, stopCounting());
        startCounting();
        zoomFrame();
        add(zoomSeen, stopCounting());
    }
}

static void reportFrameAllocations(benchmark::State &state, const AllocCount &mainSeen,
                                   const AllocCount &zoomSeen, int frames)
{
    state.counters["frames"] = frames;
    state.counters["main_allocs_per_frame"] = double(mainSeen.all) / frames;
    state.counters["main_own_allocs_per_frame"] = double(mainSeen.own) / frames;
    state.counters["zoom_allocs_per_frame"] = double(zoomSeen.all) / frames;
    state.counters["zoom_own_allocs_per_frame"] = double(zoomSeen.own) / frames;
}

// Both passes, warmUp frames of each and then `frames` counted; with
// readsMemory, resident memory is read before, halfway and after: growth
// that stops by halfway is warm-up, growth that goes on is a leak.
static void BM_CountedFrames(benchmark::State &state, int warmUp, int frames, bool readsMemory)
{
    for (auto _ : state) {
        watchSwaps();
        for (int i = 0; i < warmUp; ++i) {
            mainFrame();
            zoomFrame();
        }
        AllocCount mainSeen = {}, zoomSeen = {};
        const long before = residentKiB();
        countedFrames(frames / 2, mainSeen, zoomSeen);
        const long halfway = residentKiB();
        countedFrames(frames - frames / 2, mainSeen, zoomSeen);
        const long after = residentKiB();
        reportWatchedSwaps(state);
        if (readsMemory) {
            state.counters["rss_before_kib"] = double(before);
            state.counters["rss_halfway_kib"] = double(halfway);
            state.counters["rss_after_kib"] = double(after);
            state.counters["rss_growth_kib"] = double(after - before);
        }
        reportFrameAllocations(state, mainSeen, zoomSeen, frames);
    }
}

// The descriptors of the real program on which the watch writes its first
// swaps and finds the shared tally: copies, made by the spawn, that stay
// open across the exec.
static const int firstSwapsFd = 3, tallyFd = 4;

// The environment of the real program: this one's, with `display`, the
// watch preloaded and told where to write, and `extra`, whose variables
// stand in place of any of the same name.
static std::vector<std::string> programEnvironment(const char *display, bool tallied,
                                                   const std::vector<std::string> &extra)
{
    std::vector<std::string> set = {std::string("DISPLAY=") + display,
                                    "LD_PRELOAD=" OOVA_FIRST_SWAPS,
                                    "OOVA_FIRST_SWAPS_FD=" + std::to_string(firstSwapsFd)};
    if (tallied)
        set.push_back("OOVA_SWAP_TALLY_FD=" + std::to_string(tallyFd));
    set.insert(set.end(), extra.begin(), extra.end());
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string name = std::string(*e).substr(0, std::strcspn(*e, "=") + 1);
        if (std::none_of(set.begin(), set.end(),
                         [&](const std::string &s) { return s.rfind(name, 0) == 0; }))
            env.emplace_back(*e);
    }
    env.insert(env.end(), set.begin(), set.end());
    return env;
}

// A run of the real program: its process, and what its watch reported.
struct ProgramRun {
    pid_t pid;
    double startupSeconds; // from the exec to the second window's first swap
    FirstSwaps seen;
};

// Starts the real program on `display` with `extra` in its environment, and
// a tally in `tally`'s memory if that is a descriptor, and waits for both its
// windows' first swaps; the program keeps running. Fills in `run`, and
// returns nullptr, or why not.
static const char *startProgram(const char *display, const std::vector<std::string> &extra,
                                int tally, ProgramRun &run)
{
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0)
        return "no pipe for the start-up watch";
    std::vector<std::string> env = programEnvironment(display, tally >= 0, extra);
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], firstSwapsFd);
    if (tally >= 0)
        posix_spawn_file_actions_adddup2(&actions, tally, tallyFd);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    char program[] = OOVA_PROGRAM;
    char *argv[] = {program, nullptr};
    run = {};
    const double start = monotonicSeconds();
    const int spawned = posix_spawn(&run.pid, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(channel[1]);
    const char *failure = nullptr;
    if (spawned != 0) {
        run.pid = 0;
        failure = "the program could not be started";
    } else {
        pollfd ready = {channel[0], POLLIN, 0};
        if (poll(&ready, 1, startupDeadlineMs) != 1 ||
            read(channel[0], &run.seen, sizeof run.seen) != ssize_t(sizeof run.seen))
            failure = "the program's windows did not both swap a frame within 30 s";
        run.startupSeconds = run.seen.seconds - start;
    }
    close(channel[0]);
    return failure;
}

static void endProgram(ProgramRun &run)
{
    if (run.pid > 0) {
        kill(run.pid, SIGTERM);
        waitpid(run.pid, nullptr, 0);
    }
    run.pid = 0;
}

// What both windows of the real program drew first. The main window is made
// first, so its X id is the lower one.
static void reportProgramDrawn(benchmark::State &state, const FirstSwaps &seen)
{
    const unsigned long first = std::min(seen.windows[0].drawable, seen.windows[1].drawable);
    const unsigned long second = std::max(seen.windows[0].drawable, seen.windows[1].drawable);
    reportDrawn(state, seen.windows, 2, first, second, benchmark::Counter::kDefaults);
}

// The real program's start-up, from its exec to both windows' first swap,
// on `display` (with or without a window manager), in processes of its own,
// with `extra` in their environment. A warm start first starts the program
// once untimed, so that llvmpipe's shader cache holds what it compiles.
static void BM_Startup(benchmark::State &state, const char *display,
                       std::vector<std::string> extra, bool warm)
{
    if (!display) {
        state.SkipWithError("no server with openbox: OOVA_WM_DISPLAY is unset");
        return;
    }
    ProgramRun run = {};
    if (warm) {
        const char *failure = startProgram(display, extra, -1, run);
        endProgram(run);
        if (failure) {
            state.SkipWithError(failure);
            return;
        }
    }
    double cpuSeconds = 0, waitedSeconds = 0;
    for (auto _ : state) {
        const char *failure = startProgram(display, extra, -1, run);
        endProgram(run);
        if (failure) {
            state.SkipWithError(failure);
            return;
        }
        state.SetIterationTime(run.startupSeconds);
        cpuSeconds += run.seen.cpuSeconds;
        waitedSeconds += run.seen.waitedSeconds;
    }
    // The program's thread, from its exec to the second window's first swap.
    perIteration(state, "thread_cpu_ms", cpuSeconds * 1e3);
    perIteration(state, "waited_for_core_ms", waitedSeconds * 1e3);
    reportProgramDrawn(state, run.seen);
}

// The first line of `file` that starts with `key`, less the key and the
// blanks and colon after it.
static std::string procField(const std::string &file, const std::string &key)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return line.substr(line.find_first_not_of(" \t:", key.size()));
    return "unknown";
}

// The real program as its user runs it, both windows redrawing as fast as
// they can on the benchmark's server: each iteration a fresh process, whose
// frames the preloaded watch tallies in shared memory. Its time is the wall
// time per pair of frames (one main, one zoom), from swap to swap; beside it
// each window's frames per second, the CPU per pair of the thread that runs
// the event loop and of the whole process, how long that thread waited for a
// core, and the peak of its resident memory (VmHWM), over the window.
static void BM_Program(benchmark::State &state, const char *display, double warmUpSeconds,
                       double windowSeconds)
{
    const int shared = memfd_create("oova-swap-tally", MFD_CLOEXEC);
    void *memory = MAP_FAILED;
    if (shared >= 0 && ftruncate(shared, sizeof(SwapTally)) == 0)
        memory = mmap(nullptr, sizeof(SwapTally), PROT_READ | PROT_WRITE, MAP_SHARED, shared, 0);
    if (memory == MAP_FAILED) {
        state.SkipWithError("no shared memory for the swap tally");
        if (shared >= 0)
            close(shared);
        return;
    }
    const SwapTally &tally = *static_cast<SwapTally *>(memory);
    ProgramRun run = {};
    for (auto _ : state) {
        if (const char *failure = startProgram(display, {}, shared, run)) {
            endProgram(run);
            state.SkipWithError(failure);
            break;
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(warmUpSeconds));
        // The thread that runs the event loop is the process's first.
        const std::string pid = std::to_string(run.pid);
        const TallyReading from = readTally(tally);
        const Waits waitedFrom = waits(pid, pid);
        std::this_thread::sleep_for(std::chrono::duration<double>(windowSeconds));
        const TallyReading to = readTally(tally);
        const Waits waitedTo = waits(pid, pid);
        const double peakKiB = std::atof(procField("/proc/" + pid + "/status", "VmHWM").c_str());
        endProgram(run);
        // The main window is made first, so its X id is the lower one.
        const int mainSlot = run.seen.windows[0].drawable < run.seen.windows[1].drawable ? 0 : 1;
        const double pairs = double(to.swaps[mainSlot] - from.swaps[mainSlot]);
        const double seconds = to.seconds - from.seconds;
        if (pairs < 1) {
            state.SkipWithError("the program's main window swapped no frame in the window");
            break;
        }
        state.SetIterationTime(seconds / pairs);
        state.counters["main_fps"] = pairs / seconds;
        state.counters["zoom_fps"] = double(to.swaps[1 - mainSlot] - from.swaps[1 - mainSlot]) / seconds;
        state.counters["thread_cpu_ms"] = 1e3 * (to.threadCpuSeconds - from.threadCpuSeconds) / pairs;
        state.counters["process_cpu_ms"] = 1e3 * (to.processCpuSeconds - from.processCpuSeconds) / pairs;
        state.counters["waited_for_core_ms"] = (waitedTo.threadMs - waitedFrom.threadMs) / pairs;
        state.counters["others_waited_for_core_ms"] = (waitedTo.othersMs - waitedFrom.othersMs) / pairs;
        state.counters["peak_rss_mib"] = peakKiB / 1024;
    }
    munmap(memory, sizeof(SwapTally));
    close(shared);
    if (!state.error_occurred())
        reportProgramDrawn(state, run.seen);
}

static void addContext(const char *key, const std::string &value)
{
    benchmark::AddCustomContext(key, value);
    std::printf("%-28s %s\n", key, value.c_str());
}

static void recordMachine()
{
    addContext("nproc", std::to_string(sysconf(_SC_NPROCESSORS_ONLN)));
    // The cores this process may run on, which llvmpipe sizes its pool of
    // rasteriser threads by unless LP_NUM_THREADS says otherwise.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const bool known = sched_getaffinity(0, sizeof allowed, &allowed) == 0;
    addContext("cores", known ? std::to_string(CPU_COUNT(&allowed)) : "unknown");
    addContext("cpu_model", procField("/proc/cpuinfo", "model name"));
    addContext("mem_total", procField("/proc/meminfo", "MemTotal"));
    const char *threads = std::getenv("LP_NUM_THREADS");
    addContext("LP_NUM_THREADS", threads ? threads : "unset");
}

// Each glyph's drawer and its table, so that the word's teapots can be
// counted from the program's own layout.
static constexpr struct {
    GlyphDrawer *glyph;
    std::size_t teapots;
} glyphTables[] = {
    {drawGlyphO, std::size(glyphO)},
    {drawGlyphV, std::size(glyphV)},
    {drawGlyphA, std::size(glyphA)},
};

// Evaluated at compile time, so that a glyph missing from glyphTables, read
// past its end, stops the build.
static constexpr std::size_t wordTeapots()
{
    std::size_t count = 0;
    for (const Letter &letter : word) {
        std::size_t i = 0;
        while (glyphTables[i].glyph != letter.glyph)
            ++i;
        count += glyphTables[i].teapots;
    }
    return count;
}

// What the report says of the program itself: how many teapots a pass draws
// and the sizes of its windows.
static void recordProgram()
{
    constexpr std::size_t teapots = wordTeapots();
    addContext("word_teapots", std::to_string(teapots));
    addContext("main_window", std::to_string(mainWidth) + "x" + std::to_string(mainHeight));
    addContext("zoom_window", std::to_string(zoomWidth) + "x" + std::to_string(zoomHeight));
}

// GLX's extensions that hold swaps to the display's refresh (vsync); a
// server and driver that offer none of them swap as soon as asked.
static const char *const swapControls[] = {
    "GLX_EXT_swap_control", "GLX_MESA_swap_control", "GLX_SGI_swap_control",
};

static void recordRenderer()
{
    glutSetWindow(mainWindow);
    addContext("gl_renderer", reinterpret_cast<const char *>(glGetString(GL_RENDERER)));
    addContext("gl_version", reinterpret_cast<const char *>(glGetString(GL_VERSION)));
    addContext("gl_vendor", reinterpret_cast<const char *>(glGetString(GL_VENDOR)));
    Display *display = glXGetCurrentDisplay();
    const std::string offered = glXQueryExtensionsString(display, DefaultScreen(display));
    std::string controls;
    for (const char *control : swapControls)
        if ((" " + offered + " ").find(std::string(" ") + control + " ") != std::string::npos)
            controls += (controls.empty() ? "" : " ") + std::string(control);
    addContext("glx_swap_control", controls.empty() ? "none" : controls);
}

static double smallest(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

static double largest(const std::vector<double> &v)
{
    return *std::max_element(v.begin(), v.end());
}

// Every case reports the fastest and slowest of its repetitions beside
// Google Benchmark's own aggregates. --check runs each once, a single
// iteration, as make test does.
static benchmark::internal::Benchmark *setUp(benchmark::internal::Benchmark *b,
                                             benchmark::TimeUnit unit, bool check)
{
    b->Unit(unit)->ComputeStatistics("min", smallest)->ComputeStatistics("max", largest);
    if (check)
        b->Iterations(1)->Repetitions(1);
    return b;
}

// The displays the real program starts on: the benchmark's own server, with
// no window manager, and the one that OOVA_WM_DISPLAY names, with openbox.
static std::string bareDisplay, openboxDisplay;

static void registerCases(bool check)
{
    using benchmark::RegisterBenchmark;
    const benchmark::TimeUnit ms = benchmark::kMillisecond, ns = benchmark::kNanosecond;
    setUp(RegisterBenchmark("BM_Program", BM_Program, bareDisplay.c_str(),
                            check ? 0.0 : programWarmUpSeconds,
                            check ? checkWindowSeconds : programWindowSeconds),
          ms, check)->Iterations(1)->UseManualTime();
    setUp(RegisterBenchmark("BM_FramePair", BM_FramePair), ms, check)->UseRealTime();
    setUp(RegisterBenchmark("BM_View/main", BM_View, mainFrame, drawMainView, false), ms, check)
        ->UseRealTime();
    setUp(RegisterBenchmark("BM_View/zoom", BM_View, zoomFrame, drawZoomView, false), ms, check)
        ->UseRealTime();
    setUp(RegisterBenchmark("BM_View/main_teapot_list", BM_View, mainFrame, drawMainView, true),
          ms, check)->UseRealTime();
    setUp(RegisterBenchmark("BM_View/zoom_teapot_list", BM_View, zoomFrame, drawZoomView, true),
          ms, check)->UseRealTime();
    setUp(RegisterBenchmark("BM_ClearSwap/main", BM_ClearSwap, &mainWindow), ms, check)
        ->UseRealTime();
    setUp(RegisterBenchmark("BM_ClearSwap/zoom", BM_ClearSwap, &zoomWindow), ms, check)
        ->UseRealTime();
    setUp(RegisterBenchmark("BM_AnimationStep", BM_AnimationStep), ns, check);
    setUp(RegisterBenchmark("BM_HudFormat", BM_HudFormat), ns, check);
    benchmark::internal::Benchmark *sizes =
        setUp(RegisterBenchmark("BM_MainViewAt", BM_MainViewAt), ms, check)->UseRealTime();
    for (const auto &size : scalingSizes)
        sizes->Args({size[0], size[1]});
    benchmark::internal::Benchmark *teapots =
        setUp(RegisterBenchmark("BM_Teapots", BM_Teapots), ms, check)->UseRealTime();
    for (const int count : teapotCounts)
        teapots->Arg(count);
    for (const auto &run : countedRuns)
        setUp(RegisterBenchmark(run.name, BM_CountedFrames, check ? run.checkWarmUp : run.warmUp,
                                check ? run.checkFrames : run.frames, run.readsMemory),
              benchmark::kSecond, check)
            ->Iterations(1)->Repetitions(1)->UseRealTime();
    // Warm, from llvmpipe's shader cache, and cold, without it.
    const std::vector<std::string> warm = {}, cold = {"MESA_SHADER_CACHE_DISABLE=true"};
    setUp(RegisterBenchmark("BM_Startup/bare", BM_Startup, bareDisplay.c_str(), warm, true), ms,
          check)->Iterations(check ? 1 : startupRuns)->UseManualTime();
    setUp(RegisterBenchmark("BM_Startup/bare_cold", BM_Startup, bareDisplay.c_str(), cold, false),
          ms, check)->Iterations(check ? 1 : startupRuns)->UseManualTime();
    setUp(RegisterBenchmark("BM_Startup/openbox", BM_Startup,
                            openboxDisplay.empty() ? nullptr : openboxDisplay.c_str(), warm, true),
          ms, check)->Iterations(check ? 1 : startupRuns)->UseManualTime();
}

// The X window of a GLUT window, which its swaps name.
static unsigned long drawableOf(int window)
{
    glutSetWindow(window);
    return glXGetCurrentDrawable();
}

int main(int argc, char **argv)
{
    const int others = int(std::remove(argv + 1, argv + argc, std::string("--check")) - argv);
    const bool check = others < argc;
    argc = others;
    benchmark::Initialize(&argc, argv);
    if (!usePrivateDisplay()) {
        std::fprintf(stderr, "oova_bench draws only on a private X server: set OOVA_XSERVER_STATE "
                             "to a state file of xserver/start-xvfb (make bench does)\n");
        return 1;
    }
    bareDisplay = std::getenv("DISPLAY");
    if (const char *display = std::getenv("OOVA_WM_DISPLAY"))
        openboxDisplay = display;
    recordMachine();
    recordProgram();

    const PrivateWindows windows = openPrivateWindows(argv[0]);
    mainWindow = windows.main;
    zoomWindow = windows.zoom;
    mainDrawable = drawableOf(mainWindow);
    zoomDrawable = drawableOf(zoomWindow);
    recordRenderer();

    registerCases(check);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
