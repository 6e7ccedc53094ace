/*
 * Prepares what the full-screen viewer shows. Every path sizes through ShrinkToFit, so pictures
 * are only ever shrunk with the Hermite filter, never enlarged. Animated GIFs go through a GIF
 * player, which composites each frame and is stepped frame by frame; all other pictures take one
 * decode turned upright, reduced when the view is smaller, then composited over black by their
 * alpha. File and decode errors are not caught and reach the caller.
 */
#include "core/thumbnails/viewer_picture.h"

#include <algorithm>
#include <utility>

#include "core/codecs/decode.h"
#include "core/codecs/gif_playback.h"
#include "core/codecs/probe.h"
#include "core/codecs/read_file_bytes.h"
#include "core/codecs/read_gif.h"
#include "core/imaging/filtered_resample.h"
#include "core/imaging/rounding.h"

namespace lumetra::thumbnails {

namespace {

Bitmap Shrunk(Bitmap picture, int box_w, int box_h) {
    const FitSize fit = ShrinkToFit(picture.Width, picture.Height, box_w, box_h);
    // A picture that already fits is returned as it is, without resampling.
    if (fit.width == picture.Width && fit.height == picture.Height) return picture;
    Bitmap out(fit.width, fit.height);
    FilteredResize(picture, out, ResampleFilter::Hermite);
    return out;
}

// Transparent pixels over the view's black background.
void OverBlack(Bitmap& bmp, const std::vector<uint8_t>& alpha) {
    // A mask that does not match the bitmap's pixel count leaves the bitmap unchanged.
    if (alpha.size() != static_cast<size_t>(bmp.Width) * static_cast<size_t>(bmp.Height)) return;
    for (int y = 0; y < bmp.Height; ++y) {
        uint8_t* p = bmp.row(y);
        const uint8_t* a = alpha.data() + static_cast<size_t>(y) * static_cast<size_t>(bmp.Width);
        for (int x = 0; x < bmp.Width; ++x, p += 3) {
            const int w = a[x];
            if (w == 255) continue;
            // Scales each channel by alpha / 255 with rounding, which is compositing over black:
            // 200 at alpha 128 gives (25600 + 127) / 255 = 100.
            for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * w + 127) / 255);
        }
    }
}

}  // namespace

FitSize ShrinkToFit(int w, int h, int box_w, int box_h) {
    if (w <= 0 || h <= 0) return {};
    // A box with a non-positive side leaves the picture at its own size.
    if (box_w <= 0 || box_h <= 0 || (w <= box_w && h <= box_h)) return {w, h};
    // The side that overhangs more decides the scale.
    if (static_cast<int64_t>(w) * box_h >= static_cast<int64_t>(h) * box_w) {
        const int height = static_cast<int>(std::max<int64_t>(1, Round(static_cast<double>(h) * box_w / w)));
        return {box_w, std::min(height, box_h)};
    }
    const int width = static_cast<int>(std::max<int64_t>(1, Round(static_cast<double>(w) * box_h / h)));
    return {std::min(width, box_w), box_h};
}

int AnimationInterval(int frame_count, int first_frame_delay) {
    if (frame_count < 2 || first_frame_delay <= 0) return 0;
    // Example: a first delay of 5 gives 50 ms per frame.
    return first_frame_delay * 10;
}

ViewerPicture LoadViewerPicture(const std::filesystem::path& path, int box_w, int box_h,
                                int64_t max_animation_bytes) {
    codecs::FileBytes file(path);
    codecs::ImageInfo info = codecs::ProbeMemory(file.bytes());
    ViewerPicture result;

    if (info.format == codecs::ImageFormat::Gif && info.frame_count > 1) {
        codecs::GifPlayer player(codecs::ReadGifAnimationMemory(file.bytes()));
        result.width = player.width();
        result.height = player.height();
        const FitSize fit = ShrinkToFit(player.width(), player.height(), box_w, box_h);
        const int64_t frame_bytes = static_cast<int64_t>(fit.width) * fit.height * 3;
        // At the default 512 MiB, frames fitted to 1920 × 1080 (6,220,800 bytes each) allow up to
        // 86 frames; a longer GIF keeps only its first frame and does not play.
        const bool all_frames = frame_bytes * player.frame_count() <= max_animation_bytes;
        const int count = all_frames ? player.frame_count() : 1;
        result.frames.reserve(static_cast<size_t>(count));
        for (int k = 0; k < count; ++k) {
            // Only frames after the first need an Advance, so frame k is the player's state after
            // k steps.
            if (k > 0) player.Advance();
            result.frames.push_back(Shrunk(Bitmap::CreateCopy(player.picture()), box_w, box_h));
        }
        // The player is restarted once the frames have been copied.
        player.Restart();
        result.interval_ms = all_frames ? AnimationInterval(player.frame_count(), player.delay()) : 0;
        return result;
    }

    // EXIF orientations 5 to 8 swap width and height, so the fit is computed on the upright sides.
    const bool turned = info.orientation >= 5 && info.orientation <= 8;
    const int upright_w = turned ? info.height : info.width;
    const int upright_h = turned ? info.width : info.height;
    const FitSize fit = ShrinkToFit(upright_w, upright_h, box_w, box_h);
    codecs::DecodeOptions options;
    options.upright = true;
    if (fit.width < upright_w) {  // a reduced decode when the view shows it smaller anyway
        options.target_width = fit.width;
        options.target_height = fit.height;
    }
    codecs::DecodedImage image = codecs::DecodeMemory(file.bytes(), std::move(info), options);
    result.width = image.info.width;
    result.height = image.info.height;
    // The alpha is applied before the final resize, while image.alpha still matches the decoded
    // bitmap's size.
    OverBlack(image.bitmap, image.alpha);
    // A reduced decode is at least the fitted size; the filter takes it the rest of the way.
    Bitmap picture = std::move(image.bitmap);
    if (picture.Width != fit.width || picture.Height != fit.height) {
        Bitmap out(fit.width, fit.height);
        FilteredResize(picture, out, ResampleFilter::Hermite);
        picture = std::move(out);
    }
    result.frames.push_back(std::move(picture));
    return result;
}

}  // namespace lumetra::thumbnails
