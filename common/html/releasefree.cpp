#include "common/html/releasefree.h"

#include <atomic>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <malloc.h>
#include <unistd.h>

// Under a sanitizer memory is its allocator's, and free() its own.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define NV_OWN_FREE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define NV_OWN_FREE 0
#endif
#endif
#ifndef NV_OWN_FREE
#define NV_OWN_FREE 1
#endif

namespace {

std::atomic<bool> g_on{false};

} // namespace

namespace nv::html {

void setReleaseFreedMemory(bool on)
{
    g_on.store(on, std::memory_order_relaxed);
}

} // namespace nv::html

#if NV_OWN_FREE
extern "C" void __libc_free(void *pointer);

namespace {

constexpr size_t kTrimAfter = 1u << 20;
// Blocks this large come from mmap by default and go back to the system when freed.
constexpr size_t kMappedFrom = 128u * 1024;
constexpr long long kTrimEveryNs = 1000000000LL;

using FreeFunction = void (*)(void *);
// The free() our own stands in front of: libc's, or that of an allocator loaded before it
// (LD_PRELOAD: a memory profiler, another malloc). Counting and trimming only over glibc's.
FreeFunction g_next = nullptr;
bool g_glibc = false;

std::atomic<size_t> g_freed{0};
long long g_lastTrim = 0; // the main thread's alone

bool inLibc(void *function)
{
    Dl_info info{};
    return function && dladdr(function, &info) && info.dli_fname && std::strstr(info.dli_fname, "/libc.so");
}

void findNextFree(int, char **, char **)
{
    void *next = dlsym(RTLD_NEXT, "free");
    g_next = reinterpret_cast<FreeFunction>(next);
    g_glibc = inLibc(next) && inLibc(dlsym(RTLD_DEFAULT, "malloc"));
}

// Before any library's initialiser runs (and so before anything is allocated by one).
__attribute__((section(".preinit_array"), used)) void (*const g_findNextFree)(int, char **, char **) = &findNextFree;

long long nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

void trimWhenDue(size_t released)
{
    if (g_freed.fetch_add(released, std::memory_order_relaxed) + released < kTrimAfter)
        return;
    // Only on the main thread: a trim walks every heap under its lock, which an audio thread
    // must not wait for. (A forked child's main thread is the one that forked.)
    thread_local const bool mainThread = gettid() == getpid();
    if (!mainThread)
        return;
    const long long now = nowNs();
    if (now - g_lastTrim < kTrimEveryNs)
        return;
    g_lastTrim = now;
    g_freed.store(0, std::memory_order_relaxed);
    malloc_trim(0);
}

} // namespace

// Every free of the process comes here: the program's own symbol wins over libc's for all its
// libraries. Nothing is held while trimming: glibc's free has returned and let go of its heap.
extern "C" __attribute__((visibility("default"))) void free(void *pointer) noexcept
{
    if (!pointer)
        return;
    if (!g_glibc || !g_on.load(std::memory_order_relaxed)) {
        (g_next ? g_next : &__libc_free)(pointer);
        return;
    }
    const size_t size = malloc_usable_size(pointer);
    __libc_free(pointer);
    if (size < kMappedFrom)
        trimWhenDue(size);
}
#endif
