// Fuzzes the hand-written PNM reader: header probe and full decode, with a small pixel cap so that a
// plausible-looking huge picture costs an Error rather than the fuzzer's memory.

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/codecs/decode_internal.h"
#include "core/base/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    lumetra::codecs::DecodeOptions options;
    options.max_pixels = 4'000'000;
    try {
        lumetra::codecs::detail::ProbePnm(bytes);
    } catch (const lumetra::Error&) {
    }
    try {
        lumetra::codecs::detail::DecodePnm(bytes, options);
    } catch (const lumetra::Error&) {
    }
    return 0;
}
