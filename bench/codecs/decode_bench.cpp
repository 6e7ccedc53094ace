// Full decode against the 1/8 DCT-scaled decode of a 24-megapixel JPEG (what thumbnails use), and the
// cost of a header-only probe.

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/codecs/decode.h"
#include "core/codecs/probe.h"

namespace {

// A 6000 × 4000 photo-like JPEG at quality 90: smooth gradients with fine texture, so the entropy
// decoder has real work.
const std::vector<uint8_t>& Jpeg24Mp() {
    // Made once, on the first call, and shared by all four benchmarks.
    static const std::vector<uint8_t> jpeg = [] {
        const int w = 6000, h = 4000;
        std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
        uint32_t noise = 12345;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                noise = noise * 1103515245u + 12345u;
                // Bits 16..19 of the state give n in 0..15; the & 255 below wraps instead of
                // clamping, so near the right edge 254 + 15 = 269 becomes 13, giving hard edges as
                // well as smooth shading.
                const int n = static_cast<int>((noise >> 16) & 15);
                uint8_t* p = rgb.data() + (static_cast<size_t>(y) * w + x) * 3;
                p[0] = static_cast<uint8_t>((x * 255 / w + n) & 255);
                p[1] = static_cast<uint8_t>((y * 255 / h + n) & 255);
                p[2] = static_cast<uint8_t>(((x + y) * 255 / (w + h) + n) & 255);
            }
        tjhandle tj = tjInitCompress();
        unsigned char* out = nullptr;
        unsigned long size = 0;
        // Row pitch w * 3 for packed RGB, 4:2:0 chroma subsampling, quality 90; turbojpeg
        // allocates out.
        tjCompress2(tj, rgb.data(), w, w * 3, h, TJPF_RGB, &out, &size, TJSAMP_420, 90, 0);
        std::vector<uint8_t> bytes(out, out + size);
        // The buffer came from turbojpeg, so it is freed with tjFree once copied into bytes.
        tjFree(out);
        tjDestroy(tj);
        return bytes;
    }();
    return jpeg;
}

void BM_JpegDecodeFull(benchmark::State& state) {
    const auto& jpeg = Jpeg24Mp();
    for (auto _ : state) benchmark::DoNotOptimize(lumetra::codecs::DecodeMemory(jpeg).bitmap.Bits);
    state.SetLabel("6000x4000");
}
BENCHMARK(BM_JpegDecodeFull)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JpegDecodeEighth(benchmark::State& state) {
    const auto& jpeg = Jpeg24Mp();
    lumetra::codecs::DecodeOptions thumb;
    // A 140 × 105 target against 6000 × 4000 allows the 1/8 scale, 750 × 500, as the label says.
    thumb.target_width = 140;
    thumb.target_height = 105;
    for (auto _ : state) benchmark::DoNotOptimize(lumetra::codecs::DecodeMemory(jpeg, thumb).bitmap.Bits);
    state.SetLabel("to 750x500 for a 140x105 thumbnail");
}
BENCHMARK(BM_JpegDecodeEighth)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProbeJpeg24Mp(benchmark::State& state) {
    const auto& jpeg = Jpeg24Mp();
    // The probe reads only the header, so it is timed in microseconds.
    for (auto _ : state) benchmark::DoNotOptimize(lumetra::codecs::ProbeMemory(jpeg).width);
}
BENCHMARK(BM_ProbeJpeg24Mp)->Unit(benchmark::kMicrosecond);

void BM_ProbeCameraFile(benchmark::State& state) {
    // A camera file with maker notes and an EXIF thumbnail, from the tests' photos.
    const std::filesystem::path photo = std::filesystem::path(__FILE__).parent_path() /
                                        "../../tests/data/photos/exif-org_nikon-e950.jpg";
    for (auto _ : state) benchmark::DoNotOptimize(lumetra::codecs::Probe(photo).width);
}
BENCHMARK(BM_ProbeCameraFile)->Unit(benchmark::kMicrosecond);

}  // namespace
