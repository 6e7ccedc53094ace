/*
 * Makes the gallery's 66 × 66 squares: GalleryThumbnailFit computes the fitted size and centring
 * offset, BuildGallerySquare draws a decoded picture into a white square with it, and
 * MakeGallerySquare decodes a file first and throws when nothing is decoded.
 */
#include "core/thumbnails/gallery_thumbnail.h"

#include <cstring>
#include <utility>

#include "core/codecs/alpha.h"
#include "core/codecs/decode.h"
#include "core/base/error.h"
#include "core/imaging/rounding.h"

namespace lumetra::thumbnails {

GalleryFit GalleryThumbnailFit(int w, int h) {
    GalleryFit fit;
    // A non-positive side gives an all-zero fit, which BuildGallerySquare treats as nothing to
    // draw.
    if (w <= 0 || h <= 0) return fit;
    const double f = static_cast<double>(w) / h;
    double fw = kGallerySquare * f, fh = kGallerySquare;
    if (fw > kGallerySquare) {
        fw = kGallerySquare;
        fh = kGallerySquare / f;
    }
    if (fh > kGallerySquare) {
        fh = kGallerySquare;
        fw = kGallerySquare * f;
    }
    fit.width = static_cast<int>(Round(fw));
    fit.height = static_cast<int>(Round(fh));
    // Example 200 × 100: f = 2, w' = 132 is capped to 66 and h' = 33, so the fit is 66 × 33 at (0,
    // 16).
    fit.x = fw >= kGallerySquare ? 0 : static_cast<int>(Round(kGallerySquare - fw)) / 2;
    fit.y = fh >= kGallerySquare ? 0 : static_cast<int>(Round(kGallerySquare - fh)) / 2;
    return fit;
}

Bitmap BuildGallerySquare(codecs::DecodedImage picture) {
    Bitmap square(kGallerySquare, kGallerySquare);
    square.Fill({255, 255, 255});
    if (picture.bitmap.empty()) return square;
    // Flattening before the resize lets transparent parts blend to white rather than carry their
    // hidden colour into the smoothing.
    codecs::FlattenOnto(picture, {255, 255, 255});
    const GalleryFit fit = GalleryThumbnailFit(picture.bitmap.Width, picture.bitmap.Height);
    if (fit.width <= 0 || fit.height <= 0) return square;
    Bitmap small(fit.width, fit.height);
    picture.bitmap.SmoothResize(small);
    small.CopyRect(square, fit.x, fit.y, 0, 0, fit.width, fit.height);
    return square;
}

Bitmap MakeGallerySquare(const std::filesystem::path& path) {
    codecs::DecodedImage picture = codecs::Decode(path);
    if (picture.bitmap.empty()) throw Error("Cannot read \"" + path.string() + "\": the picture is empty.");
    return BuildGallerySquare(std::move(picture));
}

}  // namespace lumetra::thumbnails
