#pragma once
// Small pictures, a table-backed picture reader and pixel probes for the layer drawing tests.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "core/codecs/image_data.h"
#include "core/base/error.h"
#include "core/imaging/bitmap.h"
#include "core/layers/picture_reader.h"

namespace lumetra::layers::test {

inline constexpr Bgr kRed{0, 0, 255};
inline constexpr Bgr kGreen{0, 255, 0};
inline constexpr Bgr kBlue{255, 0, 0};
inline constexpr Bgr kGrey{128, 128, 128};
inline constexpr Bgr kWhiteC{255, 255, 255};

// fg laid over bg through a white mask at full opacity (the blend keeps 255/256 of the difference).
inline Bgr Over(Bgr bg, Bgr fg) {
    auto mix = [](uint8_t t, uint8_t s) { return uint8_t(t + ((255 * (int(s) - int(t))) >> 8)); };
    return Bgr{mix(bg.b, fg.b), mix(bg.g, fg.g), mix(bg.r, fg.r)};
}
inline const Bgr kRedOnGrey = Over(kGrey, kRed);

inline Bitmap Solid(int w, int h, Bgr c) {
    Bitmap b(w, h);
    b.Fill(c);
    return b;
}

inline Bitmap Gradient(int w, int h) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.at(x, y) = Bgr{uint8_t(x * 7), uint8_t(y * 5), uint8_t(x ^ y)};
    return b;
}

inline bool Same(const Bgr& a, const Bgr& b) { return a.b == b.b && a.g == b.g && a.r == b.r; }

// Within tol in every channel: for pictures behind the in-place blur, whose deficits of one level creep on.
inline bool Near(const Bgr& a, const Bgr& b, int tol) {
    return std::abs(a.b - b.b) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.r - b.r) <= tol;
}

inline bool SameBytes(const Bitmap& a, const Bitmap& b) {
    if (a.Width != b.Width || a.Height != b.Height) return false;
    for (int y = 0; y < a.Height; ++y)
        if (std::memcmp(a.Pixels[y], b.Pixels[y], size_t(a.Width) * 3) != 0) return false;
    return true;
}

// The smallest rectangle holding every pixel of colour c; width 0 when there is none.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};
inline Box BoundsOf(const Bitmap& b, Bgr c) {
    int x0 = b.Width, y0 = b.Height, x1 = -1, y1 = -1;
    for (int y = 0; y < b.Height; ++y)
        for (int x = 0; x < b.Width; ++x)
            if (Same(b.at(x, y), c)) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return {};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

inline int CountOf(const Bitmap& b, Bgr c) {
    int n = 0;
    for (int y = 0; y < b.Height; ++y)
        for (int x = 0; x < b.Width; ++x) n += Same(b.at(x, y), c);
    return n;
}

// A decoded picture of one colour with an optional alpha plane of one value per pixel (from a function).
template <typename AlphaFn>
codecs::DecodedImage Picture(int w, int h, Bgr c, AlphaFn alpha) {
    codecs::DecodedImage img;
    img.bitmap = Solid(w, h, c);
    img.alpha.resize(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.alpha[size_t(y) * w + x] = alpha(x, y);
    img.info.width = w;
    img.info.height = h;
    img.info.has_alpha = true;
    img.info.samples_per_pixel = 4;
    return img;
}
inline codecs::DecodedImage OpaquePicture(int w, int h, Bgr c) {
    codecs::DecodedImage img;
    img.bitmap = Solid(w, h, c);
    img.info.width = w;
    img.info.height = h;
    return img;
}

// Pictures by path; a path not in the table does not exist, one mapped to nothing fails to read.
class TableReader : public PictureReader {
public:
    std::map<std::string, codecs::DecodedImage> pictures;
    std::map<std::string, bool> broken;
    mutable int reads = 0;
    bool Exists(const std::filesystem::path& p) const override {
        return pictures.count(p.string()) || broken.count(p.string());
    }
    codecs::DecodedImage Read(const std::filesystem::path& p) const override {
        ++reads;
        auto it = pictures.find(p.string());
        if (it == pictures.end()) throw Error("unreadable " + p.string());
        codecs::DecodedImage copy;
        copy.bitmap = Bitmap::CreateCopy(it->second.bitmap);
        copy.alpha = it->second.alpha;
        copy.info = it->second.info;
        return copy;
    }
};

}  // namespace lumetra::layers::test
