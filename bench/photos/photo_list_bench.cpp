// Adding photos: probing a folder of 2000 camera JPEGs for their headers and metadata, on one thread and
// on two (as the desktop program's workers do); and the grid's source picture read back from the shared
// thumbnail cache against reading it from the photo.
//
// The 2000 files are hard links to one file, so the folder costs no disk space; probing opens, maps and
// reads each of them as it would 2000 different files (warm page cache either way).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "../thumbnails/photo_jpeg.h"
#include "core/batch/photo_list.h"
#include "core/thumbnails/freedesktop_cache.h"
#include "core/thumbnails/grid_thumbnail.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
    fs::path dir = fs::temp_directory_path() / ("lumetra_probe_bench_" + std::to_string(::getpid()));
    std::vector<fs::path> camera, synthetic;
    Folder() {
        fs::create_directories(dir / "camera");
        fs::create_directories(dir / "synthetic");
        // A real camera file (Canon EOS 40D: full EXIF with maker notes and a thumbnail), scaled down.
        const fs::path canon = fs::path(LUMETRA_SOURCE_DIR) / "tests" / "data" / "photos" / "Canon_40D.jpg";
        const fs::path big = dir / "synthetic.jpg";
        const auto bytes = lumetra::bench::PhotoJpeg(true);  // 6000 × 4000 with a 160 × 120 EXIF thumbnail
        std::ofstream(big, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        for (int i = 0; i < 2000; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "IMG_%04d.JPG", i);
            fs::create_hard_link(canon, dir / "camera" / name);
            fs::create_hard_link(big, dir / "synthetic" / name);
            camera.push_back(dir / "camera" / name);
            synthetic.push_back(dir / "synthetic" / name);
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

void Probe(benchmark::State& state, const std::vector<fs::path>& files) {
    const int threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::atomic<size_t> next{0};
        std::atomic<size_t> read{0};
        auto work = [&] {
            for (size_t i = next++; i < files.size(); i = next++)
                if (lumetra::batch::ProbeFile(files[i]).entry) ++read;
        };
        std::vector<std::thread> pool;
        for (int t = 1; t < threads; ++t) pool.emplace_back(work);
        work();
        for (auto& t : pool) t.join();
        if (read != files.size()) state.SkipWithError("a file did not probe");
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(files.size()));
}

void BM_ProbeCameraFolder(benchmark::State& state) {
    Probe(state, TheFolder().camera);
    state.SetLabel("2000 Canon 40D JPEGs (camera EXIF, maker notes)");
}
BENCHMARK(BM_ProbeCameraFolder)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProbeLargeFolder(benchmark::State& state) {
    Probe(state, TheFolder().synthetic);
    state.SetLabel("2000 6000x4000 JPEGs with EXIF thumbnail");
}
BENCHMARK(BM_ProbeLargeFolder)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The grid cell of a 24-megapixel photo read back from the shared cache (a later start) against read
// from the photo without an EXIF thumbnail.
void BM_GridCellFromSharedCache(benchmark::State& state) {
    const fs::path dir = TheFolder().dir;
    const fs::path photo = dir / "plain.jpg";
    if (!fs::exists(photo)) {
        const auto bytes = lumetra::bench::PhotoJpeg(false);
        std::ofstream(photo, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    lumetra::thumbnails::FreedesktopThumbnailCache cache(dir / "cache");
    cache.Write(photo, lumetra::thumbnails::ReadGridThumbnailSource(photo));
    for (auto _ : state) {
        const lumetra::Bitmap source = cache.Read(photo);
        if (source.empty()) state.SkipWithError("no cache entry");
        benchmark::DoNotOptimize(lumetra::thumbnails::BuildGridThumbnail(source).Bits);
    }
    state.SetLabel("6000x4000 JPEG without EXIF thumbnail, 750x500 entry in xx-large");
}
BENCHMARK(BM_GridCellFromSharedCache)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
