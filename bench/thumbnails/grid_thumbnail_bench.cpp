// The grid thumbnail of a 24-megapixel JPEG, from the file as the grid reads it: with an EXIF thumbnail
// (decodes only the camera's 160 × 120 picture) and without one (a 1/8 DCT-scaled decode). The files are
// written once per program into the temporary folder and removed at exit.
//
// Side by side with vipsthumbnail: bench/compare/thumbnail_vs_vips.sh.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "photo_jpeg.h"
#include "core/thumbnails/grid_thumbnail.h"

namespace {

namespace fs = std::filesystem;

struct Files {
    fs::path dir = fs::temp_directory_path() / ("lumetra_thumb_bench_" + std::to_string(::getpid()));
    fs::path with_exif = dir / "with_exif.jpg";
    fs::path without_exif = dir / "without_exif.jpg";
    Files() {
        fs::create_directories(dir);
        auto save = [](const fs::path& p, const std::vector<uint8_t>& bytes) {
            std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
        };
        save(with_exif, lumetra::bench::PhotoJpeg(true));
        save(without_exif, lumetra::bench::PhotoJpeg(false));
    }
    ~Files() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

const Files& TheFiles() {
    static const Files files;
    return files;
}

void BM_GridThumbnailWithExifThumbnail(benchmark::State& state) {
    const fs::path& path = TheFiles().with_exif;
    for (auto _ : state) benchmark::DoNotOptimize(lumetra::thumbnails::MakeGridThumbnail(path).Bits);
    state.SetLabel("6000x4000 JPEG, 160x120 EXIF thumbnail");
}
BENCHMARK(BM_GridThumbnailWithExifThumbnail)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GridThumbnailWithoutExifThumbnail(benchmark::State& state) {
    const fs::path& path = TheFiles().without_exif;
    for (auto _ : state) benchmark::DoNotOptimize(lumetra::thumbnails::MakeGridThumbnail(path).Bits);
    state.SetLabel("6000x4000 JPEG, 1/8 DCT-scaled decode");
}
BENCHMARK(BM_GridThumbnailWithoutExifThumbnail)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
