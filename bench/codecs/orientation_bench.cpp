// Turning a decoded 24-megapixel photo upright: a half turn (rows reversed) and a quarter turn (the stored
// picture read down its columns, in tiles), as phones' portrait photos need.

#include <benchmark/benchmark.h>

#include "../bench_pictures.h"
#include "core/codecs/orientation.h"

namespace {

void BM_OrientPhoto(benchmark::State& state) {
    const lumetra::Bitmap& photo = lumetra::bench::Photo();
    const int orientation = static_cast<int>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(lumetra::codecs::OrientBitmap(photo, orientation).Bits);
    state.SetLabel("6000x4000, orientation " + std::to_string(orientation));
}
BENCHMARK(BM_OrientPhoto)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);

}  // namespace
