// The template gallery's first screen for a folder of 200 pictures: listing the folder and drawing the
// squares the default window shows (7 rows of 6), as the gallery's worker does. The pictures are 400 × 300
// PNG logos with transparency, written once per program into the temporary folder and removed at exit.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "../bench_pictures.h"
#include "core/codecs/decode.h"
#include "core/codecs/encode.h"
#include "core/thumbnails/gallery_grid.h"
#include "core/thumbnails/gallery_thumbnail.h"

namespace {

namespace fs = std::filesystem;
using namespace lumetra;

struct Folder {
    fs::path dir = fs::temp_directory_path() / ("lumetra_gallery_bench_" + std::to_string(::getpid()));
    Folder() {
        fs::create_directories(dir);
        for (int i = 0; i < 200; ++i) {
            const std::vector<uint8_t> bytes =
                codecs::EncodePngWithAlpha(bench::Noise(400, 300, uint32_t(i + 1)), bench::Noise(400, 300, 7));
            char name[32];
            std::snprintf(name, sizeof name, "%03d.png", i);
            std::ofstream(dir / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

const Folder& TheFolder() {
    static const Folder folder;
    return folder;
}

// range(0): the squares drawn (42 fill the default window).
void BM_GalleryFirstScreen(benchmark::State& state) {
    const fs::path& dir = TheFolder().dir;
    const size_t shown = size_t(state.range(0));
    for (auto _ : state) {
        const std::vector<fs::path> files = thumbnails::GalleryFiles({dir});
        for (size_t i = 0; i < shown && i < files.size(); ++i)
            benchmark::DoNotOptimize(thumbnails::BuildGallerySquare(codecs::Decode(files[i])).Bits);
    }
    state.SetLabel("200 PNG files of 400x300 with alpha; squares drawn: " + std::to_string(shown));
}
BENCHMARK(BM_GalleryFirstScreen)->Arg(42)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
