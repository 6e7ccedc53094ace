#pragma once
// Helpers for the codec tests: a scratch folder, ImageMagick as the independent encoder and decoder of
// fixtures, and file reading.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace lumetra::codecs::test {

// One folder per test process (ctest runs tests as parallel processes), removed when the process ends.
inline std::filesystem::path ScratchDir() {
    struct Folder {
        std::filesystem::path path;
        Folder() : path(std::filesystem::temp_directory_path() / ("lumetra_codecs_" + std::to_string(::getpid()))) {
            std::filesystem::create_directories(path);
        }
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Folder folder;
    return folder.path;
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Runs ImageMagick's convert (the real one, not a wrapper on PATH) with the given arguments.
inline bool Convert(const std::string& args) {
    const char* real = std::filesystem::exists("/usr/bin/convert") ? "/usr/bin/convert" : "convert";
    const std::string cmd = std::string(real) + " " + args + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

inline std::string Q(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// The two synthetic sources every fixture is made from: a colourful 37 × 23 picture, and the same with a
// graded alpha channel (fully transparent on the left, opaque on the right).
inline std::filesystem::path SourcePicture(bool with_alpha) {
    const auto dir = ScratchDir();
    const auto plain = dir / "source.png";
    const auto alpha = dir / "source_alpha.png";
    if (!std::filesystem::exists(plain))
        Convert("-seed 7 -size 37x23 plasma:fractal -depth 8 PNG24:" + Q(plain));
    if (with_alpha && !std::filesystem::exists(alpha))
        Convert(Q(plain) + " \\( -size 23x37 gradient:black-white -rotate 90 \\) -alpha off -compose copy_opacity -composite "
                "PNG32:" + Q(alpha));
    return with_alpha ? alpha : plain;
}

// An independent decode of a file as 8-bit RGBA rows: ImageMagick's, or GraphicsMagick's where
// ImageMagick is known to be wrong (this ImageMagick turns bottom-up TGA files upside down).
inline bool ReferenceRgba(const std::filesystem::path& file, int& w, int& h, std::vector<uint8_t>& rgba,
                          bool graphicsmagick = false) {
    const auto raw = ScratchDir() / (file.filename().string() + ".rgba");
    const auto size = ScratchDir() / (file.filename().string() + ".size");
    const std::string conv = graphicsmagick ? "/usr/bin/gm convert " : "/usr/bin/convert ";
    const std::string ident = graphicsmagick ? "/usr/bin/gm identify " : "/usr/bin/identify ";
    if (std::system((conv + Q(file) + "[0] -depth 8 rgba:" + Q(raw) + " >/dev/null 2>&1").c_str()) != 0) return false;
    const std::string cmd = ident + "-format '%w %h' " + Q(file) + "[0] > " + Q(size) + " 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) return false;
    std::ifstream in(size);
    in >> w >> h;
    rgba = ReadBytes(raw);
    return rgba.size() == static_cast<size_t>(w) * h * 4;
}

}  // namespace lumetra::codecs::test
