#include "core/imaging/blur.h"

#include <array>
#include <vector>

namespace lumetra {

void BlurStep(TFastBMP& bmp, int r) {
    if (bmp.empty()) return;
    const int w = bmp.Width, h = bmp.Height;
    // Column offsets (in bytes) of the two horizontal neighbours, the same for every row.
    std::vector<int> right(static_cast<size_t>(w)), left(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) {
        right[static_cast<size_t>(x)] = 3 * ClampRange(x + r, 0, w - 1);
        left[static_cast<size_t>(x)] = 3 * ClampRange(x - r, 0, w - 1);
    }
    for (int y = 0; y < h; ++y) {
        // In place on purpose: the rows and pixels already rewritten in this pass are read as rewritten.
        const uint8_t* A = bmp.row(ClampRange(y + r, 0, h - 1));
        const uint8_t* B = bmp.row(ClampRange(y - r, 0, h - 1));
        uint8_t* out = bmp.row(y);
        for (int x = 0; x < w; ++x) {
            const int c1 = right[static_cast<size_t>(x)], c2 = left[static_cast<size_t>(x)];
            for (int c = 0; c < 3; ++c)
                out[3 * x + c] = static_cast<uint8_t>((A[c1 + c] + B[c1 + c] + A[c2 + c] + B[c2 + c]) >> 2);
        }
    }
}

void Blur(TFastBMP& bmp, int amount) {
    for (int i = 0; i < amount; ++i) BlurStep(bmp, amount - i);
}

void OffsetChannels(TFastBMP& bmp, int dR, int dG, int dB) {
    std::array<uint8_t, 256> lb{}, lg{}, lr{};
    for (int i = 0; i < 256; ++i) {
        lb[static_cast<size_t>(i)] = ClampByte(i + dB);
        lg[static_cast<size_t>(i)] = ClampByte(i + dG);
        lr[static_cast<size_t>(i)] = ClampByte(i + dR);
    }
    for (int y = 0; y < bmp.Height; ++y) {
        uint8_t* p = bmp.row(y);
        for (int x = 0; x < bmp.Width; ++x, p += 3) {
            p[0] = lb[p[0]];
            p[1] = lg[p[1]];
            p[2] = lr[p[2]];
        }
    }
}

}  // namespace lumetra
