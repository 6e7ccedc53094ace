#pragma once
// Shared by the encoder tests: small pictures made in code, files in a scratch folder, and the
// independent command-line readers (ImageMagick, exiftool, tiffinfo) run on what we wrote.

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/imaging/bitmap.h"
#include "../support/run_command.h"
#include "../support/temp_dir.h"

namespace lumetra::testutil {

// Blocks of eight flat colours with a grey ramp row at the bottom: few enough colours that palette
// formats keep them all, and asymmetric, so a flipped or mirrored file shows.
inline Bitmap MakePicture(int w, int h) {
    static const Bgr kColors[8] = {{0, 0, 255},   {0, 255, 0},   {255, 0, 0},   {255, 255, 255},
                                       {0, 0, 0},     {0, 255, 255}, {255, 0, 255}, {40, 80, 120}};
    Bitmap pic(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pic.Pixels[y][x] = kColors[(x * 4 / w + (y * 2 / h) * 4) % 8];
    return pic;
}

// A smooth photo-like picture with many colours.
inline Bitmap MakeGradient(int w, int h) {
    Bitmap pic(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pic.Pixels[y][x] = {static_cast<uint8_t>(x * 255 / (w > 1 ? w - 1 : 1)),
                                static_cast<uint8_t>(y * 255 / (h > 1 ? h - 1 : 1)),
                                static_cast<uint8_t>((x + y) * 127 / (w + h))};
    return pic;
}

// A fresh folder per test, removed afterwards.
using ScratchDir = lumetra::testing::TempDir;

inline void WriteBytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

using lumetra::testing::Quote;
using lumetra::testing::RunCommand;

// The file's pixels as ImageMagick decodes them: RGB bytes, row by row from the top.
inline std::string DecodeWithImageMagick(const std::filesystem::path& p) {
    return RunCommand("/usr/bin/convert " + Quote(p) + "[0] -depth 8 rgb:- 2>/dev/null").out;
}

// The same through GraphicsMagick. ImageMagick 6 leaves bottom-up TGA files (the format's default origin)
// upside down, so TGA is checked with this reader.
inline std::string DecodeWithGraphicsMagick(const std::filesystem::path& p) {
    return RunCommand("gm convert " + Quote(p) + " -depth 8 rgb:- 2>/dev/null").out;
}

inline std::string RgbOf(const Bitmap& pic) {
    std::string s;
    for (int y = 0; y < pic.Height; ++y)
        for (int x = 0; x < pic.Width; ++x) {
            const Bgr c = pic.Pixels[y][x];
            s += static_cast<char>(c.r);
            s += static_cast<char>(c.g);
            s += static_cast<char>(c.b);
        }
    return s;
}

// Equal pictures, or where they first differ (never the whole byte strings, which flood the log).
inline ::testing::AssertionResult SameBytes(const std::string& got, const std::string& want) {
    if (got == want) return ::testing::AssertionSuccess();
    size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    return ::testing::AssertionFailure() << "sizes " << got.size() << " and " << want.size()
                                         << ", first difference at byte " << i;
}

inline uint32_t Le16(const std::vector<uint8_t>& b, size_t o) { return b[o] | (b[o + 1] << 8); }
inline uint32_t Le32(const std::vector<uint8_t>& b, size_t o) {
    return b[o] | (b[o + 1] << 8) | (b[o + 2] << 16) | (static_cast<uint32_t>(b[o + 3]) << 24);
}

}  // namespace lumetra::testutil
