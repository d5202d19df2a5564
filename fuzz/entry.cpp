// libFuzzer's entry point for one target, chosen by NV_FUZZ_TARGET at compile time.
#include <cstddef>
#include <cstdint>

extern "C" int NV_FUZZ_TARGET(const uint8_t *data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return NV_FUZZ_TARGET(data, size);
}
