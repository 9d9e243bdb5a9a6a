// Preloaded into the real program by the benchmark: once both windows have
// swapped their first frame, writes the time (CLOCK_MONOTONIC) and what each
// drew to the file descriptor that OOVA_FIRST_SWAPS_FD names. Where
// OOVA_SWAP_TALLY_FD names shared memory too, keeps a tally of every swap
// there from then on, for the benchmark's frame rates of the real program.
// SPDX-License-Identifier: MIT
#include "first_swaps.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "swap_watch.h"

static int channel = -1;
static SwapTally *tally = nullptr;

// How long the calling thread has been ready to run but waiting for a core,
// in seconds: schedstat holds the nanoseconds on a core, then those spent
// waiting for one.
static double threadWaitedSeconds()
{
    char text[96] = {};
    const int fd = open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    unsigned long long onCpu = 0, waited = 0;
    if (got <= 0 || std::sscanf(text, "%llu %llu", &onCpu, &waited) != 2)
        return 0;
    return double(waited) / 1e9;
}

// After each swap: the tally's fields between an odd version and the even
// one after it, so that the benchmark never reads half of a swap's figures.
static void countSwap()
{
    const DrawnWindow *drawn = nullptr;
    drawnWindows(&drawn);
    const unsigned long version = tally->version.load(std::memory_order_relaxed);
    tally->version.store(version + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    tally->seconds.store(monotonicSeconds(), std::memory_order_relaxed);
    tally->swaps[0].store(drawn[0].swaps, std::memory_order_relaxed);
    tally->swaps[1].store(drawn[1].swaps, std::memory_order_relaxed);
    tally->threadCpuSeconds.store(threadCpuSeconds(), std::memory_order_relaxed);
    tally->processCpuSeconds.store(processCpuSeconds(), std::memory_order_relaxed);
    tally->version.store(version + 2, std::memory_order_release);
}

static void reportBothWindows()
{
    const DrawnWindow *drawn = nullptr;
    if (drawnWindows(&drawn) < 2)
        return;
    FirstSwaps seen = {monotonicSeconds(), threadCpuSeconds(), threadWaitedSeconds(),
                       {drawn[0], drawn[1]}};
    if (tally) {
        countSwap();
        afterSwap = countSwap;
    } else {
        stopWatching();
    }
    if (write(channel, &seen, sizeof seen) != ssize_t(sizeof seen))
        _exit(3);
    close(channel);
}

__attribute__((constructor)) static void watchFromStart()
{
    const char *fd = std::getenv("OOVA_FIRST_SWAPS_FD");
    if (!fd)
        return;
    channel = std::atoi(fd);
    if (const char *shared = std::getenv("OOVA_SWAP_TALLY_FD")) {
        void *memory = mmap(nullptr, sizeof(SwapTally), PROT_READ | PROT_WRITE, MAP_SHARED,
                            std::atoi(shared), 0);
        if (memory != MAP_FAILED)
            tally = static_cast<SwapTally *>(memory);
    }
    afterSwap = reportBothWindows;
    watchSwaps();
}
