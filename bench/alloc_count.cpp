// Replaces malloc and its siblings and the global operator new with versions
// that count, then hand the work to glibc's allocator. An allocation whose
// caller lies in this executable's code segment is the program's own: the
// program's code is linked in statically, while Mesa, freeglut and the C and
// C++ libraries are shared objects.
// SPDX-License-Identifier: MIT
#include "alloc_count.h"

#include <link.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <new>

extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *block, std::size_t size);
void *__libc_memalign(std::size_t alignment, std::size_t size);
}

static std::atomic<bool> counting{false};
static std::atomic<long> allCount{0};
static std::atomic<long> ownCount{0};

// This executable's code segment, found before counting starts.
static std::uintptr_t ownBegin = 0, ownEnd = 0;

static int findOwnCode(dl_phdr_info *info, std::size_t, void *)
{
    // The first object listed is the executable itself.
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X)) {
            ownBegin = info->dlpi_addr + segment.p_vaddr;
            ownEnd = ownBegin + segment.p_memsz;
        }
    }
    return 1;
}

static void count(const void *caller)
{
    if (!counting.load(std::memory_order_relaxed))
        return;
    allCount.fetch_add(1, std::memory_order_relaxed);
    const auto at = reinterpret_cast<std::uintptr_t>(caller);
    if (at >= ownBegin && at < ownEnd)
        ownCount.fetch_add(1, std::memory_order_relaxed);
}

void startCounting()
{
    if (ownEnd == 0)
        dl_iterate_phdr(findOwnCode, nullptr);
    allCount = 0;
    ownCount = 0;
    counting = true;
}

AllocCount stopCounting()
{
    counting = false;
    return {allCount.exchange(0), ownCount.exchange(0)};
}

// Each replacement reads its own return address, so none may be inlined.
#define COUNTED __attribute__((noinline))

extern "C" {
COUNTED void *malloc(std::size_t size) noexcept
{
    count(__builtin_return_address(0));
    return __libc_malloc(size);
}

COUNTED void *calloc(std::size_t n, std::size_t size) noexcept
{
    count(__builtin_return_address(0));
    return __libc_calloc(n, size);
}

COUNTED void *realloc(void *block, std::size_t size) noexcept
{
    count(__builtin_return_address(0));
    return __libc_realloc(block, size);
}

COUNTED void *memalign(std::size_t alignment, std::size_t size) noexcept
{
    count(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}

COUNTED void *aligned_alloc(std::size_t alignment, std::size_t size) noexcept
{
    count(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}

COUNTED int posix_memalign(void **out, std::size_t alignment, std::size_t size) noexcept
{
    count(__builtin_return_address(0));
    void *block = __libc_memalign(alignment, size);
    if (!block)
        return ENOMEM;
    *out = block;
    return 0;
}
}

// operator delete's default calls free, which takes these blocks as they are.
static void *allocate(std::size_t size, const void *caller)
{
    count(caller);
    if (void *block = __libc_malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

static void *allocateAligned(std::size_t size, std::align_val_t alignment, const void *caller)
{
    count(caller);
    if (void *block = __libc_memalign(std::size_t(alignment), size ? size : 1))
        return block;
    throw std::bad_alloc();
}

COUNTED void *operator new(std::size_t size)
{
    return allocate(size, __builtin_return_address(0));
}

COUNTED void *operator new[](std::size_t size)
{
    return allocate(size, __builtin_return_address(0));
}

COUNTED void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    count(__builtin_return_address(0));
    return __libc_malloc(size ? size : 1);
}

COUNTED void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    count(__builtin_return_address(0));
    return __libc_malloc(size ? size : 1);
}

COUNTED void *operator new(std::size_t size, std::align_val_t alignment)
{
    return allocateAligned(size, alignment, __builtin_return_address(0));
}

COUNTED void *operator new[](std::size_t size, std::align_val_t alignment)
{
    return allocateAligned(size, alignment, __builtin_return_address(0));
}
