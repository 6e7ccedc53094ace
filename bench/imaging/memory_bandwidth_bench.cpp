// What the machine's memory gives one and two threads, for reading `lumetra run --jobs N` against: a
// 24-megapixel photo is a 72 MB picture, written by the decoder and read again by the layers, the encoder
// and the EXIF thumbnail, far more than any cache holds. When two threads together move little more than
// one does, workers that each stream whole pictures cannot scale either, whatever the program does.
//
//   bench_imaging --benchmark_filter="PhotoSized|RegistersOnly|FreshPageFault"
//
// bytes_per_second is what all the threads moved together; a time is the wall time of one picture per thread.

#include <benchmark/benchmark.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

namespace lumetra {
namespace {

constexpr size_t kPictureBytes = size_t{6000} * 4000 * 3;

// Each thread reads a picture of its own, as the encoder reads the composed photo.
void BM_PhotoSizedRead(benchmark::State& state) {
    std::vector<uint64_t> picture(kPictureBytes / sizeof(uint64_t), 1);
    for (auto _ : state) benchmark::DoNotOptimize(std::accumulate(picture.begin(), picture.end(), uint64_t{0}));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPictureBytes));
}
BENCHMARK(BM_PhotoSizedRead)->Threads(1)->Threads(2)->UseRealTime()->Unit(benchmark::kMillisecond);

// Each thread copies a picture of its own into another, as a decoder fills a picture from its rows.
void BM_PhotoSizedCopy(benchmark::State& state) {
    std::vector<uint8_t> from(kPictureBytes, 1), to(kPictureBytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kPictureBytes);
        benchmark::ClobberMemory();
    }
    // Read once and written once.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * static_cast<int64_t>(kPictureBytes));
}
BENCHMARK(BM_PhotoSizedCopy)->Threads(1)->Threads(2)->UseRealTime()->Unit(benchmark::kMillisecond);

// Arithmetic in registers only, for comparison: when two threads take longer at this than one, the cores
// themselves slow down when both are busy (a lower clock, a shared physical core, a busy host), not memory.
void BM_RegistersOnly(benchmark::State& state) {
    for (auto _ : state) {
        uint64_t x = 88172645463325252ull;
        for (int i = 0; i < 10'000'000; ++i) {  // xorshift: a serial chain the compiler cannot shorten
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
        }
        benchmark::DoNotOptimize(x);
    }
}
BENCHMARK(BM_RegistersOnly)->Threads(1)->Threads(2)->UseRealTime()->Unit(benchmark::kMillisecond);

// What the system takes to hand a process a page it has not touched before (a page fault), per 4 KiB page:
// every start of a program pays it for each page of its libraries it writes or reads first, and every
// fresh picture buffer for each of its pages. Huge pages are declined, as for most of those.
void BM_FreshPageFault(benchmark::State& state) {
    constexpr size_t kPages = 4096, kPage = 4096;
    for (auto _ : state) {
        void* area = ::mmap(nullptr, kPages * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (area == MAP_FAILED) {
            state.SkipWithError("mmap failed");
            break;
        }
        ::madvise(area, kPages * kPage, MADV_NOHUGEPAGE);
        auto* bytes = static_cast<volatile char*>(area);
        for (size_t i = 0; i < kPages; ++i) bytes[i * kPage] = 1;
        ::munmap(area, kPages * kPage);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPages));
}
BENCHMARK(BM_FreshPageFault)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumetra
