/*
 * Builds the photo grid's thumbnails in two steps: ReadGridThumbnailSource picks an upright source
 * picture (the EXIF thumbnail, or a decode reduced to what GridThumbnailPlacement says the picture
 * will occupy), and BuildGridThumbnail fits it into a white thumbnail of the requested size. Both
 * steps share GridThumbnailPlacement, so the reduced decode targets exactly the size the resize
 * later produces. GridThumbnailSizeAt turns the grid's zoom percent into that size.
 */
#include "core/thumbnails/grid_thumbnail.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "core/codecs/decode.h"
#include "core/codecs/exif_thumbnail.h"
#include "core/codecs/orientation.h"
#include "core/codecs/probe.h"
#include "core/codecs/read_file_bytes.h"
#include "core/base/error.h"
#include "core/imaging/filtered_resample.h"
#include "core/imaging/rounding.h"

namespace lumetra::thumbnails {

namespace {

constexpr Bgr kWhite{255, 255, 255};

int Scaled(int side, int numerator, int denominator) {
    // Never below 1, so an extremely thin picture still gets a one-pixel side.
    return static_cast<int>(std::max<int64_t>(1, Round(static_cast<double>(side) * numerator / denominator)));
}

// Copies src onto dst with src's top-left at (x, y), clipped on every side.
void DrawClipped(const Bitmap& src, Bitmap& dst, int x, int y) {
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(dst.Width, x + src.Width), y1 = std::min(dst.Height, y + src.Height);
    if (x0 >= x1 || y0 >= y1) return;
    for (int row = y0; row < y1; ++row)
        std::memcpy(dst.row(row) + static_cast<size_t>(x0) * 3,
                    src.row(row - y) + static_cast<size_t>(x0 - x) * 3, static_cast<size_t>(x1 - x0) * 3);
}

}  // namespace

ThumbnailSize GridThumbnailSizeAt(int percent) {
    const int p = std::clamp(percent, kThumbnailPercentMin, kThumbnailPercentMax);
    // Example: 60 % gives 84 × 63; 250 % gives 350 × Round(262.5).
    return {Scaled(kGridThumbnailWidth, p, 100), Scaled(kGridThumbnailHeight, p, 100)};
}

Placement GridThumbnailPlacement(int w, int h, ThumbnailSize size) {
    Placement p;
    if (w <= 0 || h <= 0 || size.width <= 0 || size.height <= 0) return p;
    if (w > h) {
        p.width = size.width;
        p.height = Scaled(h, size.width, w);
        // A landscape close to square can be taller than the thumbnail: 110 × 100 gives 140 × 127
        // at y = (105 − 127) / 2 = −11, which DrawClipped trims.
        p.y = (size.height - p.height) / 2;
    } else {
        // Square pictures take this branch: 100 × 100 becomes 105 × 105 at x = 17.
        p.height = size.height;
        p.width = Scaled(w, size.height, h);
        p.x = (size.width - p.width) / 2;
    }
    return p;
}

bool SourceCoversThumbnail(const Bitmap& source, ThumbnailSize size) {
    const Placement fit = GridThumbnailPlacement(source.Width, source.Height, size);
    // The empty check comes after the placement because an empty source yields a zero placement
    // that would otherwise pass the size test.
    return !source.empty() && source.Width >= fit.width && source.Height >= fit.height;
}

Bitmap ReadGridThumbnailSource(const std::filesystem::path& path, ThumbnailSize size) {
    try {
        codecs::FileBytes file(path);
        codecs::ImageInfo info = codecs::ProbeMemory(file.bytes());
        if (!info.metadata.exif.empty()) {
            Bitmap thumb = codecs::ExtractExifThumbnail(info.metadata);
            // The camera's thumbnail is stored the way the photo is. It was made for about the usual size;
            // a zoomed grid takes it only when it is large enough.
            if (!thumb.empty()) {
                thumb = codecs::OrientBitmap(thumb, info.orientation);
                // At or below the usual width the EXIF thumbnail is taken whatever its size.
                if (size.width <= kGridThumbnailWidth || SourceCoversThumbnail(thumb, size)) return thumb;
            }
        }
        // A reduced decode just large enough for the place the picture takes in the thumbnail. The
        // decoder reads a GIF's first frame.
        const bool turned = codecs::OrientationSwapsSides(info.orientation);
        // Placement uses the upright sides, because the decode turns the picture before it reaches
        // the thumbnail.
        const Placement fit =
            GridThumbnailPlacement(turned ? info.height : info.width, turned ? info.width : info.height, size);
        codecs::DecodeOptions options;
        options.upright = true;
        // When the probe reports no size the placement is zero; the floor of 1 keeps the target
        // valid.
        options.target_width = std::max(fit.width, 1);
        options.target_height = std::max(fit.height, 1);
        return std::move(codecs::DecodeMemory(file.bytes(), std::move(info), options).bitmap);
    } catch (const std::exception&) {  // unreadable, damaged or too large: the blank thumbnail
    }
    // Any std::exception from reading, probing or decoding ends here as an empty bitmap, which
    // BuildGridThumbnail draws as blank white.
    return {};
}

Bitmap BuildGridThumbnail(const Bitmap& picture, ThumbnailSize size) {
    Bitmap thumb(size.width, size.height);
    thumb.Fill(kWhite);
    if (!picture.empty()) {
        const Placement fit = GridThumbnailPlacement(picture.Width, picture.Height, size);
        Bitmap fitted(fit.width, fit.height);
        FilteredResize(picture, fitted, ResampleFilter::Hermite);
        DrawClipped(fitted, thumb, fit.x, fit.y);
    }
    // The outline is written after the picture so it overwrites the picture's edge pixels, at
    // every size.
    for (int x = 0; x < size.width; ++x) thumb.at(x, 0) = thumb.at(x, size.height - 1) = kWhite;
    for (int y = 0; y < size.height; ++y) thumb.at(0, y) = thumb.at(size.width - 1, y) = kWhite;
    return thumb;
}

Bitmap MakeGridThumbnail(const std::filesystem::path& path, ThumbnailSize size) {
    return BuildGridThumbnail(ReadGridThumbnailSource(path, size), size);
}

}  // namespace lumetra::thumbnails
