// The frame benchmark: what each view's display pass costs on the private X
// server, the floor under every frame, the program's own CPU work per
// frame, how the cost grows with the window, what a display-list teapot
// would save, heap allocations per frame, resident memory over a long run
// and the real program's start-up. `make bench` runs the headline cases and
// `make bench-full` all of them; both render the report. With --check, each
// case runs once, briefly, and reports only what it drew, for the tests.
// SPDX-License-Identifier: MIT
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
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

// Cold start-ups of the real program timed in each repetition, each a
// process of its own; and how long one may take before it counts as failed.
static const int startupRuns = 3;
static const int startupDeadlineMs = 30000;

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

// CPU time of the whole process, every thread's, the renderer's workers
// among them, and the time the calling thread spent ready to run but
// waiting for a core (the kernel's schedstat), in milliseconds.
struct Usage {
    double processCpuMs, waitedMs;
};

static Usage usage()
{
    timespec now = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    std::ifstream schedstat("/proc/thread-self/schedstat");
    double onCpuNs = 0, waitedNs = 0;
    schedstat >> onCpuNs >> waitedNs;
    return {double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6, waitedNs / 1e6};
}

// Google Benchmark's CPU time is the calling thread's; this adds the whole
// process's per frame, so the rasteriser threads' share is the difference,
// and how long per frame the calling thread waited for a core: other work
// on the same cores shows there first.
static void reportUsage(benchmark::State &state, const Usage &start)
{
    const Usage end = usage();
    state.counters["process_cpu_ms"] = benchmark::Counter(
        end.processCpuMs - start.processCpuMs, benchmark::Counter::kAvgIterations);
    state.counters["waited_for_core_ms"] =
        benchmark::Counter(end.waitedMs - start.waitedMs, benchmark::Counter::kAvgIterations);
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

// Times `frame`, one frame as the main loop draws it per iteration, in the
// window it draws in, and reports what those frames drew.
static void timeFrames(benchmark::State &state, void (*frame)())
{
    const Usage start = usage();
    watchSwaps();
    for (auto _ : state)
        frame();
    reportWatchedSwaps(state);
    reportUsage(state, start);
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

// The environment of the real program: this one's, with `display`, and the
// start-up watch preloaded and told where to write.
static std::vector<std::string> programEnvironment(const char *display, int channel)
{
    static const char *const replaced[] = {"DISPLAY=", "LD_PRELOAD=", "OOVA_FIRST_SWAPS_FD="};
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e)
        if (std::none_of(std::begin(replaced), std::end(replaced),
                         [&](const char *key) { return std::strncmp(*e, key, std::strlen(key)) == 0; }))
            env.emplace_back(*e);
    env.push_back(std::string("DISPLAY=") + display);
    env.push_back("LD_PRELOAD=" OOVA_FIRST_SWAPS);
    env.push_back("OOVA_FIRST_SWAPS_FD=" + std::to_string(channel));
    return env;
}

// Starts the real program on `display` and waits for both its windows'
// first swaps; then ends it. Fills in the seconds from the exec to the
// second window's first swap and what each drew; nullptr, or why not.
static const char *startProgram(const char *display, double &seconds, FirstSwaps &seen)
{
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0)
        return "no pipe for the start-up watch";
    // The watch writes to descriptor 3 of the program, a copy of the pipe's
    // end that stays open across the exec.
    std::vector<std::string> env = programEnvironment(display, 3);
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], 3);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    char program[] = OOVA_PROGRAM;
    char *argv[] = {program, nullptr};
    pid_t pid = 0;
    const double start = monotonicSeconds();
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(channel[1]);
    const char *failure = nullptr;
    if (spawned != 0) {
        failure = "the program could not be started";
    } else {
        pollfd ready = {channel[0], POLLIN, 0};
        if (poll(&ready, 1, startupDeadlineMs) != 1 ||
            read(channel[0], &seen, sizeof seen) != ssize_t(sizeof seen))
            failure = "the program's windows did not both swap a frame within 30 s";
        seconds = seen.seconds - start;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    close(channel[0]);
    return failure;
}

// The real program's start-up, from its exec to both windows' first swap,
// on `display` (with or without a window manager), in processes of its own.
static void BM_Startup(benchmark::State &state, const char *display)
{
    if (!display) {
        state.SkipWithError("no server with openbox: OOVA_WM_DISPLAY is unset");
        return;
    }
    FirstSwaps seen = {};
    for (auto _ : state) {
        double seconds = 0;
        if (const char *failure = startProgram(display, seconds, seen)) {
            state.SkipWithError(failure);
            return;
        }
        state.SetIterationTime(seconds);
    }
    // The main window is made first, so its X id is the lower one.
    const unsigned long first = std::min(seen.windows[0].drawable, seen.windows[1].drawable);
    const unsigned long second = std::max(seen.windows[0].drawable, seen.windows[1].drawable);
    reportDrawn(state, seen.windows, 2, first, second, benchmark::Counter::kDefaults);
}

static void addContext(const char *key, const std::string &value)
{
    benchmark::AddCustomContext(key, value);
    std::printf("%-28s %s\n", key, value.c_str());
}

// The first line of `file` that starts with `key`, less the key and the
// blanks and colon after it.
static std::string procField(const char *file, const std::string &key)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return line.substr(line.find_first_not_of(" \t:", key.size()));
    return "unknown";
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
    for (const auto &run : countedRuns)
        setUp(RegisterBenchmark(run.name, BM_CountedFrames, check ? run.checkWarmUp : run.warmUp,
                                check ? run.checkFrames : run.frames, run.readsMemory),
              benchmark::kSecond, check)
            ->Iterations(1)->Repetitions(1)->UseRealTime();
    setUp(RegisterBenchmark("BM_Startup/bare", BM_Startup, bareDisplay.c_str()), ms, check)
        ->Iterations(check ? 1 : startupRuns)->UseManualTime();
    setUp(RegisterBenchmark("BM_Startup/openbox", BM_Startup,
                            openboxDisplay.empty() ? nullptr : openboxDisplay.c_str()),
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
