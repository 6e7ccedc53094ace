// JPEG output of a 24-megapixel picture at quality 90: our writer (straight from the BGR rows, metadata
// written in the same pass) against libjpeg-turbo's own compression of the same pixels as cjpeg does it
// (an RGB buffer, default settings), and the other writers for scale.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "core/codecs/encode.h"
#include "core/imaging/bitmap.h"

namespace {

using namespace lumetra;

// A photo-like picture: smooth shading with a little deterministic grain, so the encoder does real work.
const Bitmap& Picture() {
    static const Bitmap pic = [] {
        Bitmap p(6000, 4000);
        uint32_t seed = 12345;
        for (int y = 0; y < p.Height; ++y)
            for (int x = 0; x < p.Width; ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int n = static_cast<int>(seed >> 28) - 8;
                p.Pixels[y][x] = {ClampByte(x / 24 + n), ClampByte(y / 16 + n), ClampByte((x + y) / 40 + n)};
            }
        return p;
    }();
    return pic;
}

std::vector<uint8_t> RgbBuffer(const Bitmap& p) {
    std::vector<uint8_t> rgb(static_cast<size_t>(p.Width) * p.Height * 3);
    for (int y = 0; y < p.Height; ++y)
        for (int x = 0; x < p.Width; ++x) {
            uint8_t* o = &rgb[(static_cast<size_t>(y) * p.Width + x) * 3];
            o[0] = p.Pixels[y][x].r;
            o[1] = p.Pixels[y][x].g;
            o[2] = p.Pixels[y][x].b;
        }
    return rgb;
}

void BM_Jpeg24MP_LibjpegTurbo(benchmark::State& state) {
    const Bitmap& p = Picture();
    const std::vector<uint8_t> rgb = RgbBuffer(p);
    size_t bytes = 0;
    for (auto _ : state) {
        jpeg_compress_struct cinfo;
        jpeg_error_mgr err;
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_compress(&cinfo);
        unsigned char* out = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&cinfo, &out, &size);
        cinfo.image_width = static_cast<JDIMENSION>(p.Width);
        cinfo.image_height = static_cast<JDIMENSION>(p.Height);
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, 90, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < cinfo.image_height) {
            JSAMPROW row = const_cast<JSAMPROW>(&rgb[static_cast<size_t>(cinfo.next_scanline) * p.Width * 3]);
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        bytes = size;
        std::free(out);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Jpeg24MP_LibjpegTurbo)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_Jpeg24MP_EncodeJpeg(benchmark::State& state) {
    const Bitmap& p = Picture();
    codecs::JpegWriteParams params;
    params.quality = 90;
    size_t bytes = 0;
    for (auto _ : state) bytes = codecs::EncodeJpeg(p, params).size();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Jpeg24MP_EncodeJpeg)->Unit(benchmark::kMillisecond)->MinTime(3);

// With EXIF text and a thumbnail to make: the metadata work on top of the pixels.
void BM_Jpeg24MP_EncodeJpegWithExif(benchmark::State& state) {
    const Bitmap& p = Picture();
    codecs::JpegWriteParams params;
    params.quality = 90;
    params.set_exif_text = true;
    params.exif_text = "Watermarked";
    size_t bytes = 0;
    for (auto _ : state) bytes = codecs::EncodeJpeg(p, params).size();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Jpeg24MP_EncodeJpegWithExif)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_Png256_6MP(benchmark::State& state) {
    static const Bitmap p = [] {
        Bitmap q(3000, 2000);
        Picture().Resize(q);
        return q;
    }();
    for (auto _ : state) benchmark::DoNotOptimize(codecs::EncodePng(p, codecs::Depth::Colors256, 0, 0));
}
BENCHMARK(BM_Png256_6MP)->Unit(benchmark::kMillisecond);

}  // namespace
