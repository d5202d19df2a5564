#include "common/html/releasefree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

long residentAnonymousKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("RssAnon:", 0) == 0)
            return std::atol(line.c_str() + 8);
    return -1;
}

// 48 MB in 64 KB pieces, each followed by a small block that stays: glibc cannot give the
// pieces back by lowering its heap's top, only by trimming in between (15 of each 16 pages).
struct Fragments {
    static constexpr int kCount = 768;
    std::vector<void *> pieces, pins;
    Fragments()
    {
        pieces.reserve(kCount);
        pins.reserve(kCount);
        for (int i = 0; i < kCount; ++i) {
            pieces.push_back(std::malloc(64 * 1024));
            std::memset(pieces.back(), 1, 64 * 1024);
            pins.push_back(std::malloc(32));
        }
    }
    void freePieces()
    {
        for (void *&p : pieces) {
            std::free(p);
            p = nullptr;
        }
    }
    ~Fragments()
    {
        freePieces();
        for (void *p : pins)
            std::free(p);
    }
};

constexpr long kFreedKb = 48 * 1024;

TEST(ReleaseFreedMemory, SwitchedOffFreedPiecesStayResident)
{
    nv::html::setReleaseFreedMemory(false);
    Fragments fragments;
    const long before = residentAnonymousKb();
    fragments.freePieces();
    EXPECT_GT(residentAnonymousKb(), before - kFreedKb / 4);
}

TEST(ReleaseFreedMemory, SwitchedOnFreedPiecesGoBack)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's allocator keeps freed memory in quarantine";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "AddressSanitizer's allocator keeps freed memory in quarantine";
#endif
#endif
    nv::html::setReleaseFreedMemory(true);
    Fragments fragments;
    const long before = residentAnonymousKb();
    fragments.freePieces();
    // Trims come at most once a second, on a later free: the process keeps freeing, as any does.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (residentAnonymousKb() > before - kFreedKb / 2 && std::chrono::steady_clock::now() < deadline) {
        std::free(std::malloc(16 * 1024));
        std::this_thread::yield();
    }
    EXPECT_LE(residentAnonymousKb(), before - kFreedKb / 2);
    nv::html::setReleaseFreedMemory(false);
}

} // namespace
