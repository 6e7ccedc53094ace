#pragma once
// Pictures stored sideways with an EXIF Orientation tag, as cameras and phones write them: the upright
// picture is turned back the way the tag says and saved as JPEG with an EXIF block holding only that tag.
// The turns are built from a quarter turn and a mirror, independently of the engine's own code.

#include <cstdint>
#include <vector>

#include "core/codecs/encode.h"
#include "core/imaging/bitmap.h"

namespace lumetra::testing {

inline Bitmap QuarterTurnClockwise(const Bitmap& p) {
    Bitmap out(p.Height, p.Width);
    for (int y = 0; y < p.Height; ++y)
        for (int x = 0; x < p.Width; ++x) out.at(p.Height - 1 - y, x) = p.at(x, y);
    return out;
}

inline Bitmap MirrorLeftRight(const Bitmap& p) {
    Bitmap out(p.Width, p.Height);
    for (int y = 0; y < p.Height; ++y)
        for (int x = 0; x < p.Width; ++x) out.at(p.Width - 1 - x, y) = p.at(x, y);
    return out;
}

inline Bitmap Turns(const Bitmap& p, int quarter_turns, bool mirror_after) {
    Bitmap out = Bitmap::CreateCopy(p);
    for (int i = 0; i < quarter_turns; ++i) out = QuarterTurnClockwise(out);
    return mirror_after ? MirrorLeftRight(out) : std::move(out);
}

// The stored picture whose display, by EXIF orientation o, is `upright`. A viewer shows orientation 6 turned
// a quarter clockwise, so it is stored turned a quarter counter-clockwise; 5 is the transpose, 7 the
// transverse; 2 and 4 are mirrored.
inline Bitmap StoredFor(const Bitmap& upright, int o) {
    switch (o) {
        case 2: return Turns(upright, 0, true);
        case 3: return Turns(upright, 2, false);
        case 4: return Turns(upright, 2, true);
        case 5: return Turns(upright, 1, true);  // transpose: (x, y) ↔ (y, x)
        case 6: return Turns(upright, 3, false);
        case 7: return Turns(upright, 3, true);  // transverse
        case 8: return Turns(upright, 1, false);
        default: return Bitmap::CreateCopy(upright);
    }
}

// A TIFF-structured EXIF block whose IFD0 holds one entry: Orientation = o.
inline std::vector<uint8_t> OrientationExif(int o, bool big_endian = false) {
    const uint8_t v = static_cast<uint8_t>(o);
    if (big_endian)
        return {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, v, 0, 0, 0, 0, 0, 0};
    return {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, v, 0, 0, 0, 0, 0, 0, 0};
}

// A JPEG (quality 98) of `stored` with an APP1 EXIF segment holding `exif` right after the start marker.
inline std::vector<uint8_t> JpegWithExif(const Bitmap& stored, const std::vector<uint8_t>& exif) {
    codecs::JpegWriteParams p;
    const std::vector<uint8_t> plain = codecs::EncodeJpeg(stored, p);
    std::vector<uint8_t> out(plain.begin(), plain.begin() + 2);
    const size_t len = 2 + 6 + exif.size();
    out.insert(out.end(), {0xFF, 0xE1, static_cast<uint8_t>(len >> 8), static_cast<uint8_t>(len & 255)});
    out.insert(out.end(), {'E', 'x', 'i', 'f', 0, 0});
    out.insert(out.end(), exif.begin(), exif.end());
    out.insert(out.end(), plain.begin() + 2, plain.end());
    return out;
}

// A w × h upright picture of four flat quarters: red top left, green top right, blue bottom left, white
// bottom right (sizes that are multiples of 32 keep JPEG's blocks inside one colour).
inline Bitmap FourQuarters(int w, int h) {
    Bitmap p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool right = x >= w / 2, bottom = y >= h / 2;
            p.at(x, y) = !bottom ? (right ? Bgr{0, 255, 0} : Bgr{0, 0, 255})
                                 : (right ? Bgr{255, 255, 255} : Bgr{255, 0, 0});
        }
    return p;
}

}  // namespace lumetra::testing
