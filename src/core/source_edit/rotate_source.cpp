#include "core/source_edit/rotate_source.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "core/atomic_file.h"
#include "core/batch/output_writer.h"
#include "core/codecs/decode.h"
#include "core/codecs/probe.h"
#include "core/codecs/read_gif.h"
#include "core/codecs/write_gif_animation.h"
#include "core/error.h"
#include "core/source_edit/exiv2_support.h"
#include "core/source_edit/gif_transform.h"
#include "core/source_edit/jpeg_transform.h"
#include "core/source_edit/source_file.h"

namespace lumetra::source_edit {

namespace fs = std::filesystem;

namespace {

// EXIF thumbnails are 160 pixels on the long side by convention; at quality 75 they stay well inside the
// 64 KB that the whole EXIF block of a JPEG may use.
constexpr int kThumbSide = 160;
constexpr int kThumbQuality = 75;

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool IsJpegExtension(const std::string& ext) {
    return ext == ".jpg" || ext == ".jpeg" || ext == ".jpe" || ext == ".jfif";
}

std::vector<uint8_t> MakeThumbnail(std::span<const uint8_t> jpeg) {
    TFastBMP reduced = DecodeJpegReduced(jpeg, kThumbSide);
    const int long_side = std::max(reduced.Width, reduced.Height);
    if (long_side <= kThumbSide) return EncodeJpeg(reduced, kThumbQuality);
    const int w = std::max<int>(1, static_cast<int>(int64_t{reduced.Width} * kThumbSide / long_side));
    const int h = std::max<int>(1, static_cast<int>(int64_t{reduced.Height} * kThumbSide / long_side));
    TFastBMP thumb(w, h);
    reduced.SmoothResize(thumb);
    return EncodeJpeg(thumb, kThumbQuality);
}

// Keeps the tag's own type (SHORT or LONG) when it exists; adds nothing when it does not.
void UpdateDimension(Exiv2::ExifData& exif, const char* key, int value) {
    auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end()) return;
    if (it->typeId() == Exiv2::unsignedShort && value <= 0xFFFF)
        it->setValue(std::to_string(value));
    else
        *it = static_cast<uint32_t>(value);
}

// The type a file name promises, for the types that can be written back.
codecs::ImageFormat FormatOfExtension(const std::string& ext) {
    if (ext == ".bmp" || ext == ".dib") return codecs::ImageFormat::Bmp;
    if (ext == ".png") return codecs::ImageFormat::Png;
    if (ext == ".tif" || ext == ".tiff") return codecs::ImageFormat::Tiff;
    if (ext == ".tga") return codecs::ImageFormat::Tga;
    if (ext == ".pcx") return codecs::ImageFormat::Pcx;
    if (ext == ".ico") return codecs::ImageFormat::Ico;
    if (ext == ".gif") return codecs::ImageFormat::Gif;
    return codecs::ImageFormat::Unknown;
}

}  // namespace

std::vector<uint8_t> RefreshExif(std::span<const uint8_t> jpeg, int width, int height) {
    ExivImage image = OpenExiv(jpeg);
    try {
        Exiv2::ExifData& exif = image->exifData();
        if (exif.empty()) return {jpeg.begin(), jpeg.end()};
        UpdateDimension(exif, "Exif.Photo.PixelXDimension", width);
        UpdateDimension(exif, "Exif.Photo.PixelYDimension", height);
        Exiv2::ExifThumb thumb(exif);
        try {
            const std::vector<uint8_t> small = MakeThumbnail(jpeg);
            thumb.setJpegThumbnail(small.data(), static_cast<long>(small.size()));
        } catch (const Error&) {
            // No faithful preview can be made (a CMYK photo): an outdated thumbnail would show the picture the
            // wrong way round, so it goes.
            thumb.erase();
        }
        image->writeMetadata();
    } catch (const Exiv2::AnyError& e) {
        throw Error(std::string("The photo's EXIF data cannot be updated: ") + e.what() + ".");
    }
    return ExivBytes(*image);
}

std::vector<uint8_t> RotateJpegFile(std::span<const uint8_t> jpeg, Transform t, RotateSourceResult* result) {
    JpegTransformResult turned = TransformJpeg(jpeg, t);
    if (result) *result = {turned.width, turned.height, turned.lossless};
    return RefreshExif(turned.jpeg, turned.width, turned.height);
}

RotateSourceResult RotateSource(const fs::path& path, Transform t, codecs::GifAniOption gif_option) {
    const std::vector<uint8_t> bytes = ReadSourceFile(path);
    CheckWritable(path);
    const std::string ext = Lower(path.extension().string());
    RotateSourceResult result;
    if (LooksLikeJpeg(bytes) && IsJpegExtension(ext)) {
        const std::vector<uint8_t> out = RotateJpegFile(bytes, t, &result);
        WriteFileAtomically(path, out);
        return result;
    }
    const codecs::ImageInfo info = codecs::ProbeMemory(bytes);
    if (info.format == codecs::ImageFormat::Gif && info.frame_count > 1) {
        const source_edit::ComposedGif turned = gif_transform(codecs::ReadGifAnimationMemory(bytes), t);
        codecs::GifAnimationWriter writer(gif_option);
        for (const auto& frame : turned.frames) {
            // Frames without graphic-control data get the shortest delay, as animated output does.
            codecs::GifControl control;
            control.delay = frame.has_graphic_control ? frame.delay : 1;
            control.disposal = frame.disposal;
            writer.AddFrame(frame.picture, control);
        }
        WriteFileAtomically(path, writer.Finish());
        return {turned.width, turned.height, true};
    }
    // Everything else is decoded, turned and written again in its own format and depth. What the writers
    // cannot keep is refused rather than lost: transparency, and metadata in types other than JPEG.
    if (info.format != FormatOfExtension(ext))
        throw Error("\"" + path.string() + "\" holds a " + codecs::FormatName(info.format) +
                    " picture under another type's name; it was left unchanged.");
    if (!info.metadata.exif.empty() || !info.metadata.xmp.empty() || !info.metadata.iptc.empty())
        throw Error("\"" + path.string() + "\" carries metadata that turning would lose; it was left unchanged.");
    codecs::DecodedImage image = codecs::DecodeMemory(bytes);
    if (image.has_alpha())
        throw Error("\"" + path.string() + "\" has transparency, which turning would lose; it was left unchanged.");
    const TFastBMP turned = Apply(image.bitmap, t);
    codecs::OutputOptions keep;
    keep.format = codecs::OutputFormat::KeepOriginal;
    const batch::WriteSource source{path, &info, nullptr};
    WriteFileAtomically(path, batch::EncodeOutput(path, turned, source, keep));
    return {turned.Width, turned.Height, false};
}

}  // namespace lumetra::source_edit
