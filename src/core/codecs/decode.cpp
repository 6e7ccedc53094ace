/*
 * Turns picture bytes into a DecodedImage. DecodeMemory probes the header unless the caller
 * already did, and DecodeAny picks the decoder by the probed format. It then merges the decoder's
 * warnings into the header info, marks a reduced decode and applies the EXIF orientation last.
 * Failures become lumetra::Error: running out of memory and other standard exceptions get a user
 * message, and Decode adds the file path. The detail helpers give the format decoders one size
 * check, one way to allocate a picture, and one way to drop an alpha plane that turned out opaque.
 */
#include "core/codecs/decode.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>

#include "core/codecs/decode_internal.h"
#include "core/codecs/format_detect.h"
#include "core/codecs/orientation.h"
#include "core/codecs/probe.h"
#include "core/codecs/read_file_bytes.h"

namespace lumetra::codecs {

namespace detail {

// The side limits are tested before either product is formed, and || stops at the first failing
// test. So width * height is only computed for sides within kMaxSide, where it cannot overflow
// int64_t.
void CheckPictureSize(int64_t width, int64_t height, const DecodeOptions& options) {
    if (width <= 0 || height <= 0) Fail("The picture has no pixels (its size is " + std::to_string(width) + " x " +
                                        std::to_string(height) + ").");
    if (width > Bitmap::kMaxSide || height > Bitmap::kMaxSide || width * height > options.max_pixels ||
        width * height > Bitmap::kMaxPixels)
        Fail("The picture is too large to open (" + std::to_string(width) + " x " + std::to_string(height) +
             " pixels).");
}

DecodedImage NewPicture(int width, int height, bool with_alpha, const DecodeOptions& options) {
    CheckPictureSize(width, height, options);
    DecodedImage image;
    image.bitmap = Bitmap(width, height);
    // Alpha starts fully opaque, so decoders only write the pixels they make transparent.
    if (with_alpha) image.alpha.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 255);
    return image;
}

// Called once a decoder has filled the plane: an all-255 plane is emptied and its memory released.
void DropOpaqueAlpha(DecodedImage& image) {
    if (std::all_of(image.alpha.begin(), image.alpha.end(), [](uint8_t a) { return a == 255; })) {
        image.alpha.clear();
        image.alpha.shrink_to_fit();
    }
}

}  // namespace detail

namespace {

DecodedImage DecodeAny(std::span<const uint8_t> data, ImageInfo info, DecodeOptions options) {
    using namespace detail;
    const int orientation = options.upright ? info.orientation : 1;
    // The decoders work on the picture as stored: an upright target of a turned picture is turned back.
    if (OrientationSwapsSides(orientation)) std::swap(options.target_width, options.target_height);
    DecodedImage image;
    switch (info.format) {
        case ImageFormat::Jpeg: image = DecodeJpeg(data, options); break;
        case ImageFormat::Png: image = DecodePng(data, options); break;
        case ImageFormat::Gif: image = DecodeGif(data, options); break;
        case ImageFormat::Bmp: image = DecodeBmp(data, options); break;
        case ImageFormat::Tiff: image = DecodeTiff(data, options); break;
        case ImageFormat::Tga: image = DecodeTga(data, options); break;
        case ImageFormat::Pcx: image = DecodePcx(data, options); break;
        case ImageFormat::Ico: case ImageFormat::Cur: image = DecodeIco(data, options); break;
        case ImageFormat::Pnm: image = DecodePnm(data, options); break;
        case ImageFormat::Wbmp: image = DecodeWbmp(data, options); break;
        case ImageFormat::Psd: image = DecodePsd(data, options); break;
        case ImageFormat::Jpeg2000: image = DecodeJpeg2000(data, options); break;
        case ImageFormat::Raw: image = DecodeRaw(data, options); break;
        case ImageFormat::Heif: image = DecodeHeif(data, options); break;
        case ImageFormat::Webp: image = DecodeWebp(data, options); break;
        // Fail throws, so no case leaves image unset past the switch.
        case ImageFormat::Unknown: Fail("The file is not a picture in a format that can be read.");
    }
    info.has_alpha = image.has_alpha();
    // What the decoder itself passed over joins what the header read found.
    info.warnings.insert(info.warnings.end(), image.info.warnings.begin(), image.info.warnings.end());
    image.info = std::move(info);
    // Both sizes are still in stored orientation here, because ApplyOrientation runs after this
    // comparison.
    image.reduced = options.target_width > 0 && options.target_height > 0 &&
                    (image.bitmap.Width < image.info.width || image.bitmap.Height < image.info.height);
    ApplyOrientation(image, orientation);
    return image;
}

}  // namespace

DecodedImage DecodeMemory(std::span<const uint8_t> data, const DecodeOptions& options) {
    return DecodeMemory(data, ProbeMemory(data), options);
}

DecodedImage DecodeMemory(std::span<const uint8_t> data, ImageInfo probed, const DecodeOptions& options) {
    try {
        return DecodeAny(data, std::move(probed), options);
    } catch (const Error&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw Error("Not enough memory to open the picture.");
    } catch (const std::exception& e) {
        throw Error(std::string("The picture cannot be read (") + e.what() + ").");
    }
}

DecodedImage Decode(const std::filesystem::path& path, const DecodeOptions& options) {
    // The file is opened outside the try, so only failures in decoding get the path prefix here.
    FileBytes file(path);
    try {
        return DecodeMemory(file.bytes(), options);
    } catch (const Error& e) {
        throw Error("Cannot read \"" + path.string() + "\": " + e.what());
    }
}

}  // namespace lumetra::codecs
