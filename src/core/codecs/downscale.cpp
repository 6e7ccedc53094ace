#include "core/codecs/downscale.h"

#include <algorithm>

#include "core/error.h"
#include "core/imaging/rounding.h"

namespace lumetra::codecs {

TFastBMP DownscaleArea(const TFastBMP& src, int cx, int cy, const std::vector<uint8_t>* alpha,
                       std::vector<uint8_t>* alpha_out) {
    if (src.empty() || cx <= 0 || cy <= 0) throw Error("Cannot scale an empty picture.");
    TFastBMP dst(cx, cy);
    if (alpha_out) alpha_out->assign(static_cast<size_t>(cx) * cy, 255);
    // Target pixel (tx, ty) takes the source pixels whose index maps to it: x·cx / Width == tx. When the
    // target is larger, each target pixel takes the one source pixel under it.
    auto span = [](int t, int target, int source, int& from, int& to) {
        from = static_cast<int>(static_cast<int64_t>(t) * source / target);
        to = std::max(from + 1, static_cast<int>((static_cast<int64_t>(t) + 1) * source / target));
    };
    for (int ty = 0; ty < cy; ++ty) {
        int y0, y1;
        span(ty, cy, src.Height, y0, y1);
        for (int tx = 0; tx < cx; ++tx) {
            int x0, x1;
            span(tx, cx, src.Width, x0, x1);
            uint64_t sb = 0, sg = 0, sr = 0, sa = 0, n = 0;
            for (int y = y0; y < y1; ++y) {
                const TFColor* row = src.Pixels[static_cast<size_t>(y)];
                for (int x = x0; x < x1; ++x) {
                    const uint64_t a = alpha ? (*alpha)[static_cast<size_t>(y) * src.Width + x] : 255;
                    sb += row[x].b * a;
                    sg += row[x].g * a;
                    sr += row[x].r * a;
                    sa += a;
                    ++n;
                }
            }
            TFColor& out = dst.Pixels[static_cast<size_t>(ty)][tx];
            if (sa == 0) {
                out = {0, 0, 0};
            } else {
                out = {static_cast<uint8_t>(Round(static_cast<double>(sb) / sa)),
                       static_cast<uint8_t>(Round(static_cast<double>(sg) / sa)),
                       static_cast<uint8_t>(Round(static_cast<double>(sr) / sa))};
            }
            if (alpha_out)
                (*alpha_out)[static_cast<size_t>(ty) * cx + tx] =
                    static_cast<uint8_t>(Round(static_cast<double>(sa) / static_cast<double>(n)));
        }
    }
    return dst;
}

}  // namespace lumetra::codecs
