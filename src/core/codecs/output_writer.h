#pragma once
// The write step of a batch run: the composed picture of one photo into a file at the output path, in the
// chosen format with its options; animated GIF sources get every frame composed and written.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/codecs/gif_writer.h"
#include "core/codecs/image_data.h"
#include "core/codecs/output_options.h"
#include "core/imaging/bitmap.h"

namespace lumetra::codecs {

// Composes the layer stack onto one frame of an animated GIF (the frame as seen on the GIF's logical
// screen) and returns the finished picture.
using ComposeFrame = std::function<Bitmap(const Bitmap& frame)>;

// What is known about the photo being written.
struct WriteSource {
    std::filesystem::path path;                       // the photo's own file
    const codecs::ImageInfo* info = nullptr;          // as read: resolution, depth, JPEG quality, metadata
    const codecs::GifAnimation* animation = nullptr;  // every frame, when the photo is a GIF
    // The composed picture's opacity (width × height bytes, 255 opaque), for the formats that store it;
    // null when it is opaque.
    const std::vector<uint8_t>* alpha = nullptr;
};

// JPEG quality of a photo written in its own format under a name other than ".jpg" when its own quality is
// not known.
constexpr int kDefaultJpegQuality = 90;

// The output extension without its dot: the format's own for formats 1..11, the photo's own extension as
// spelled for "Keep Original Format" (may be empty).
std::string OutputExtension(codecs::OutputFormat format, const std::filesystem::path& source);

// The bytes of the output file for `target` (whose extension picks the GIF path and, for "Keep Original
// Format", the format). Throws Error when the target's type cannot be written. The metadata is reduced as
// options.metadata says. With ColourChoice::Srgb a photo with another RGB profile is tagged sRGB: its
// pixels must already be converted (the photo loader does it, before the watermark is drawn in sRGB).
std::vector<uint8_t> EncodeOutput(const std::filesystem::path& target, const Bitmap& composed,
                                  const WriteSource& source, const codecs::OutputOptions& options,
                                  const ComposeFrame& compose = {});

// EncodeOutput written to `target` through a temporary file renamed into place: on any failure an existing
// file at the target is left as it was and no partial file remains. A symbolic link at the target is
// replaced itself; the file it leads to is never written.
void Write(const std::filesystem::path& target, const Bitmap& composed, const WriteSource& source,
           const codecs::OutputOptions& options, const ComposeFrame& compose = {});

// Animated GIF output: every frame of `source` composited on the logical screen (disposal "restore to
// background" clears it to white), composed by `compose`, reduced as `option` says, with each frame's
// delay, disposal and transparency copied (a delay of 1 where a frame has no graphic-control data),
// looping for ever. Frames of zero width or height are skipped.
// Each frame of `source` composited on the logical screen as above and composed, handed to `take` with
// the graphic control it is shown with.
void ForEachComposedGifFrame(const codecs::GifAnimation& source, const ComposeFrame& compose,
                             const std::function<void(Bitmap&&, const GifControl&)>& take);

std::vector<uint8_t> ComposeGifAnimation(const codecs::GifAnimation& source, const ComposeFrame& compose,
                                codecs::GifAnimationOption option);

}  // namespace lumetra::codecs
