// The frame benchmark: what each view's display pass costs on the private X
// server, the floor under every frame, the program's own CPU work per
// frame, how the cost grows with the window, what a display-list teapot
// would save, heap allocations per frame and resident memory over a long
// run. `make bench` runs the headline cases and `make bench-full` all of
// them; both render the report.
// SPDX-License-Identifier: MIT
#include <GL/freeglut.h>
#include <benchmark/benchmark.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "alloc_count.h"
#include "app/views.h"
#include "draw/hud.h"
#include "draw/word.h"
#include "scene/scene.h"
#include "startup.h"
#include "teapot_list.h"
#include "private_display.h"

using Clock = std::chrono::steady_clock;

static int mainWindow = 0, zoomWindow = 0;

// Window sizes from 256 x 200 to 2048 x 1600, each about twice the area of
// the one before, the program's two sizes among them.
static const int scalingSizes[][2] = {
    { 256,  200}, { 362,  283}, { 512,  400}, { 724,  566},
    {1024,  800}, {1448, 1131}, {2048, 1600},
};

// Frames drawn before resident memory is first read, so that Mesa's one-off
// allocations (shader variants, buffers) are behind us, and frames of the run.
static const int warmUpFrames = 500;
static const int soakFrames = 10000;

// The short count of allocations per frame, for the quick report: the warm-up
// is shorter, as no memory figure is read.
static const int allocationWarmUpFrames = 50;
static const int allocationFrames = 200;

// Cold start-ups timed, each in a process of its own.
static const int startupRounds = 5;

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

static double windowPixels()
{
    return double(glutGet(GLUT_WINDOW_WIDTH)) * glutGet(GLUT_WINDOW_HEIGHT);
}

// CPU time of the whole process, every thread's, the renderer's workers
// among them, in milliseconds.
static double processCpuMs()
{
    timespec now = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Google Benchmark's CPU time is the calling thread's; this adds the whole
// process's per frame, so the rasteriser threads' share is the difference.
static void reportProcessCpu(benchmark::State &state, double startMs)
{
    state.counters["process_cpu_ms"] =
        benchmark::Counter(processCpuMs() - startMs, benchmark::Counter::kAvgIterations);
}

static void reportAllocations(benchmark::State &state, const AllocCount &seen, double frames)
{
    state.counters["allocs_per_frame"] = double(seen.all) / frames;
    state.counters["own_allocs_per_frame"] = double(seen.own) / frames;
}

// Times `frame`, one frame as the main loop draws it per iteration, in the
// window it draws in.
static void timeFrames(benchmark::State &state, void (*frame)())
{
    const double startMs = processCpuMs();
    for (auto _ : state)
        frame();
    reportProcessCpu(state, startMs);
    state.counters["pixels"] = windowPixels();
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
BENCHMARK_CAPTURE(BM_View, main, mainFrame, drawMainView, false)
    ->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_View, zoom, zoomFrame, drawZoomView, false)
    ->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_View, main_teapot_list, mainFrame, drawMainView, true)
    ->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_View, zoom_teapot_list, zoomFrame, drawZoomView, true)
    ->UseRealTime()->Unit(benchmark::kMillisecond);

// The floor under every frame: clearing both buffers and the swap.
static void BM_ClearSwap(benchmark::State &state, const int *window)
{
    glutSetWindow(*window);
    const double startMs = processCpuMs();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glutSwapBuffers();
        glFinish();
    }
    reportProcessCpu(state, startMs);
    state.counters["pixels"] = windowPixels();
}
BENCHMARK_CAPTURE(BM_ClearSwap, main, &mainWindow)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ClearSwap, zoom, &zoomWindow)->UseRealTime()->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_AnimationStep)->Unit(benchmark::kNanosecond);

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
BENCHMARK(BM_HudFormat)->Unit(benchmark::kNanosecond);

// Near-white pixels of the status lines' band, bottom left, in the main
// window's back buffer at width x height: none means the pass drew no HUD
// text. The band reaches from the view's bottom edge 25 units up and from
// its left edge 340 units across, as the two lines do.
static long litHudPixels(int width, int height)
{
    const std::vector<unsigned char> rgb =
        stillPicture(drawMainView, width * 340 / viewSize, height * 25 / viewSize);
    long lit = 0;
    for (std::size_t i = 0; i < rgb.size(); i += 3)
        lit += rgb[i] >= 230 && rgb[i + 1] >= 230 && rgb[i + 2] >= 230;
    return lit;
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
    const long lit = litHudPixels(width, height);
    state.counters["hud_pixels"] = double(lit);
    const bool restored = resizeMain(mainWidth, mainHeight);
    if (lit == 0)
        state.SkipWithError("the main pass drew no status lines in the resized window");
    else if (!restored)
        state.SkipWithError("the main window did not take its own size again within 5 s");
}

static void scalingArgs(benchmark::internal::Benchmark *b)
{
    for (const auto &size : scalingSizes)
        b->Args({size[0], size[1]});
}
BENCHMARK(BM_MainViewAt)->Apply(scalingArgs)->UseRealTime()->Unit(benchmark::kMillisecond);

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

static void BM_FrameAllocations(benchmark::State &state)
{
    for (auto _ : state) {
        for (int i = 0; i < allocationWarmUpFrames; ++i) {
            mainFrame();
            zoomFrame();
        }
        AllocCount mainSeen = {}, zoomSeen = {};
        countedFrames(allocationFrames, mainSeen, zoomSeen);
        reportFrameAllocations(state, mainSeen, zoomSeen, allocationFrames);
    }
}
BENCHMARK(BM_FrameAllocations)->Iterations(1)->Repetitions(1)->UseRealTime()->Unit(benchmark::kSecond);

// The same over a long run, with resident memory read before, halfway and
// after: growth that stops by halfway is warm-up, growth that goes on is a
// leak.
static void BM_Soak(benchmark::State &state)
{
    for (auto _ : state) {
        for (int i = 0; i < warmUpFrames; ++i) {
            mainFrame();
            zoomFrame();
        }
        AllocCount mainSeen = {}, zoomSeen = {};
        const long before = residentKiB();
        countedFrames(soakFrames / 2, mainSeen, zoomSeen);
        const long halfway = residentKiB();
        countedFrames(soakFrames - soakFrames / 2, mainSeen, zoomSeen);
        const long after = residentKiB();
        state.counters["rss_before_kib"] = double(before);
        state.counters["rss_halfway_kib"] = double(halfway);
        state.counters["rss_after_kib"] = double(after);
        state.counters["rss_growth_kib"] = double(after - before);
        reportFrameAllocations(state, mainSeen, zoomSeen, soakFrames);
    }
}
BENCHMARK(BM_Soak)->Iterations(1)->Repetitions(1)->UseRealTime()->Unit(benchmark::kSecond);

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

static void recordRenderer()
{
    glutSetWindow(mainWindow);
    addContext("gl_renderer", reinterpret_cast<const char *>(glGetString(GL_RENDERER)));
    addContext("gl_version", reinterpret_cast<const char *>(glGetString(GL_VERSION)));
    addContext("gl_vendor", reinterpret_cast<const char *>(glGetString(GL_VENDOR)));
}

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (!usePrivateDisplay()) {
        std::fprintf(stderr, "oova_bench draws only on a private X server: set OOVA_XSERVER_STATE "
                             "to a state file of xserver/start-xvfb (make bench does)\n");
        return 1;
    }
    recordMachine();
    recordProgram();
    timeStartup(argc, argv, startupRounds);

    const PrivateWindows windows = openPrivateWindows(argv[0]);
    mainWindow = windows.main;
    zoomWindow = windows.zoom;
    recordRenderer();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
