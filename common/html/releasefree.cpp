#include "common/html/releasefree.h"

#include <atomic>
#include <ctime>
#include <malloc.h>

// Under AddressSanitizer memory is its allocator's, and free() its own.
#if defined(__SANITIZE_ADDRESS__)
#define NV_OWN_FREE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NV_OWN_FREE 0
#endif
#endif
#ifndef NV_OWN_FREE
#define NV_OWN_FREE 1
#endif

extern "C" void __libc_free(void *pointer);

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
namespace {

constexpr size_t kTrimAfter = 1u << 20;
constexpr long long kTrimEveryNs = 1000000000LL;

std::atomic<size_t> g_freed{0};
std::atomic<long long> g_lastTrim{0};
std::atomic_flag g_trimming = ATOMIC_FLAG_INIT;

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
    const long long now = nowNs();
    if (now - g_lastTrim.load(std::memory_order_relaxed) < kTrimEveryNs)
        return;
    if (g_trimming.test_and_set(std::memory_order_acquire))
        return;
    g_freed.store(0, std::memory_order_relaxed);
    g_lastTrim.store(now, std::memory_order_relaxed);
    malloc_trim(0);
    g_trimming.clear(std::memory_order_release);
}

} // namespace

// Every free of the process comes here: the program's own symbol wins over libc's for all its
// libraries. Nothing is held while trimming: glibc's free has returned and let go of its heap.
extern "C" __attribute__((visibility("default"))) void free(void *pointer) noexcept
{
    if (!pointer)
        return;
    if (!g_on.load(std::memory_order_relaxed)) {
        __libc_free(pointer);
        return;
    }
    const size_t size = malloc_usable_size(pointer);
    __libc_free(pointer);
    trimWhenDue(size);
}
#endif
