/*
 * Converts decoded pictures with an alpha plane into a colour bitmap and a grey-mask bitmap.
 * MakeLogoPicture and ReadPatternPicture both build the mask with AlphaMask before moving the
 * colour bitmap out of the image.
 */
#include "core/codecs/alpha.h"

#include <utility>

namespace lumetra::codecs {

void FlattenOnto(DecodedImage& image, Bgr background) {
    if (!image.has_alpha()) return;
    Bitmap& bmp = image.bitmap;
    const int w = bmp.Width;
    // Pixels are stored blue, green, red, so the background is laid out in the same order.
    const uint8_t bg[3] = {background.b, background.g, background.r};
    for (int y = 0; y < bmp.Height; ++y) {
        uint8_t* p = bmp.row(y);
        const uint8_t* a = image.alpha.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x, p += 3) {
            const int av = a[x];
            // Fully opaque pixels would come out unchanged, so they are skipped. Example: channel
            // 200 at alpha 128 over 255 gives (25600 + 32385 + 127) / 255 = 227.
            if (av == 255) continue;
            for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * av + bg[c] * (255 - av) + 127) / 255);
        }
    }
}

Bitmap AlphaMask(const DecodedImage& image) {
    Bitmap mask(image.bitmap.Width, image.bitmap.Height);
    if (!image.has_alpha()) {
        mask.Fill({255, 255, 255});
        return mask;
    }
    const int w = mask.Width;
    for (int y = 0; y < mask.Height; ++y) {
        BgrRow line = mask.Pixels[static_cast<size_t>(y)];
        const uint8_t* a = image.alpha.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) line[x] = {a[x], a[x], a[x]};
    }
    return mask;
}

LogoPicture MakeLogoPicture(DecodedImage image) {
    LogoPicture logo;
    logo.mask = AlphaMask(image);
    FlattenOnto(image, {255, 255, 255});
    logo.map = std::move(image.bitmap);
    return logo;
}

bool ReadPatternPicture(DecodedImage&& image, Bitmap& map, Bitmap& mask) {
    if (!image.has_alpha()) return false;
    mask = AlphaMask(image);
    map = std::move(image.bitmap);
    return true;
}

}  // namespace lumetra::codecs
