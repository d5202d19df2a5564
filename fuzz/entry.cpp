// libFuzzer's entry point for one target, chosen by NV_FUZZ_TARGET at compile time.
#include <cstddef>
#include <cstdint>

#include <malloc.h>

extern "C" int NV_FUZZ_TARGET(const uint8_t *data, size_t size);

namespace {

// The containers' compressor takes and frees a few hundred kilobytes per entry; handed back to
// the system each time, every input pays for page faults and TLB flushes. Kept instead.
const int kMallocKept = [] {
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    mallopt(M_TOP_PAD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    return 0;
}();

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    (void)kMallocKept;
    return NV_FUZZ_TARGET(data, size);
}
