#include "core/source_edit/rotate_source.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <set>
#include <exception>
#include <string>

#include "core/base/atomic_file.h"
#include "core/codecs/decode.h"
#include "core/codecs/encode.h"
#include "core/codecs/exif_entries.h"
#include "core/codecs/gif_writer.h"
#include "core/codecs/probe.h"
#include "core/codecs/read_gif.h"
#include "core/codecs/readable_types.h"
#include "core/base/error.h"
#include "core/source_edit/exiv2_support_internal.h"
#include "core/source_edit/jpeg_transform.h"
#include "core/source_edit/png_chunks.h"
#include "core/source_edit/source_file_internal.h"

namespace lumetra::source_edit {

namespace fs = std::filesystem;

namespace {

// EXIF thumbnails are 160 pixels on the long side by convention; at quality 75 they stay well inside the
// 64 KB that the whole EXIF block of a JPEG may use.
constexpr int kThumbSide = 160;
constexpr int kThumbQuality = 75;

std::vector<uint8_t> MakeThumbnail(std::span<const uint8_t> jpeg) {
    Bitmap reduced = DecodeJpegReduced(jpeg, kThumbSide);
    const int long_side = std::max(reduced.Width, reduced.Height);
    if (long_side <= kThumbSide) return EncodeJpeg(reduced, kThumbQuality);
    const int w = std::max<int>(1, static_cast<int>(int64_t{reduced.Width} * kThumbSide / long_side));
    const int h = std::max<int>(1, static_cast<int>(int64_t{reduced.Height} * kThumbSide / long_side));
    Bitmap thumb(w, h);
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

// The types whose writers keep what turning must keep (JPEG is turned apart from these).
bool CanBeWrittenBack(codecs::ImageFormat format) {
    switch (format) {
        case codecs::ImageFormat::Bmp: case codecs::ImageFormat::Png: case codecs::ImageFormat::Tiff:
        case codecs::ImageFormat::Tga: case codecs::ImageFormat::Pcx: case codecs::ImageFormat::Ico:
        case codecs::ImageFormat::Gif:
            return true;
        default:
            return false;
    }
}

bool IsBigTiff(std::span<const uint8_t> bytes) { return bytes.size() >= 4 && (bytes[2] == 0x2B || bytes[3] == 0x2B); }

[[noreturn]] void Refuse(const fs::path& path, const std::string& why) {
    throw Error("\"" + path.string() + "\" " + why + "; it was left unchanged.");
}

// A picture that was read only by passing over damage or extra parts is not rewritten: what other
// readers show of it may differ from what a rewrite would keep.
void RefuseUnclean(const fs::path& path, const std::vector<std::string>& warnings) {
    if (!warnings.empty()) Refuse(path, "does not read cleanly (" + warnings.front() + ")");
}

int OrientationOf(const Exiv2::ExifData& exif) {
    const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (it == exif.end() || it->count() == 0) return 1;
    const long o = it->toLong();
    return o >= 1 && o <= 8 ? static_cast<int>(o) : 1;
}

// The Orientation of an EXIF block read apart from its file (1 when it has none).
int BlockOrientation(const std::vector<uint8_t>& block, const fs::path& path) {
    if (block.empty()) return 1;
    Exiv2::ExifData exif;
    try {
        Exiv2::ExifParser::decode(exif, block.data(), static_cast<uint32_t>(block.size()));
    } catch (const Error&) {
        throw;
    } catch (const std::exception&) {  // Exiv2's errors and the std exceptions of its checks
        Refuse(path, "carries metadata that turning would lose");
    }
    return OrientationOf(exif);
}

// ---- Animated and still GIF: every frame turned as stored ----

// The frame's palette indexes turned, and its place on the turned screen. Palettes, transparency, timing
// and disposal stay exactly as read: nothing is composed or reduced again.
codecs::GifFrame TurnFrame(const codecs::GifFrame& f, int screen_w, int screen_h, Transform t, const fs::path& path) {
    if (f.left < 0 || f.top < 0 || int64_t{f.left} + f.width > screen_w || int64_t{f.top} + f.height > screen_h)
        Refuse(path, "has a frame reaching outside its picture area, which turning would cut");
    if (f.indexes.size() < static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height))
        Refuse(path, "has a damaged frame");
    codecs::GifFrame out = f;
    RawBitmap view{const_cast<uint8_t*>(f.indexes.data()), f.width, f.height, f.width, 8};
    const OwnedBitmap turned = Apply(view, t);
    out.width = turned.width;
    out.height = turned.height;
    out.indexes.resize(static_cast<std::size_t>(turned.width) * static_cast<std::size_t>(turned.height));
    for (int y = 0; y < turned.height; ++y)
        std::memcpy(out.indexes.data() + static_cast<std::size_t>(y) * turned.width,
                    turned.data.data() + y * turned.stride, static_cast<std::size_t>(turned.width));
    switch (t) {
        case Transform::RotateClockwise: out.left = screen_h - f.top - f.height; out.top = f.left; break;
        case Transform::RotateCounterClockwise: out.left = f.top; out.top = screen_w - f.left - f.width; break;
        case Transform::FlipHorizontal: out.left = screen_w - f.left - f.width; break;
        case Transform::FlipVertical: out.top = screen_h - f.top - f.height; break;
    }
    return out;
}

std::vector<uint8_t> TurnGif(std::span<const uint8_t> bytes, const codecs::ImageInfo& info, Transform t,
                             const fs::path& path, RotateSourceResult& result) {
    const codecs::GifAnimation gif = codecs::ReadGifAnimationMemory(bytes);
    if (!gif.incomplete.empty()) Refuse(path, "cannot be turned whole: " + gif.incomplete);
    if (gif.frames.empty() || static_cast<int>(gif.frames.size()) != info.frame_count)
        Refuse(path, "has damaged frames, which turning would drop");
    const bool quarter = IsQuarterTurn(t);
    const int w = quarter ? gif.screen_height : gif.screen_width;
    const int h = quarter ? gif.screen_width : gif.screen_height;
    codecs::GifWriter writer(w, h);
    if (gif.loop_count >= 0) writer.PutLoop(gif.loop_count);
    for (const codecs::GifFrame& frame : gif.frames) {
        const codecs::GifFrame turned = TurnFrame(frame, gif.screen_width, gif.screen_height, t, path);
        codecs::IndexedImage image;
        image.width = turned.width;
        image.height = turned.height;
        image.palette = turned.palette;
        image.indexes = turned.indexes;
        codecs::GifControl control;
        control.delay = turned.delay;
        control.disposal = turned.disposal;
        control.transparent = turned.transparent;
        control.transparent_index = turned.transparent_index;
        writer.PutFrame(image, turned.left, turned.top, turned.has_graphic_control ? &control : nullptr);
    }
    result = {w, h, true};
    return writer.Finish();
}

// ---- Other types: decoded, turned, written again, and checked ----

// EXIF that a rewrite keeps by other means: the resolution (written from the resolution read) and an
// Orientation of 1 (what every rewritten file has).
bool OnlyKeptExif(const std::vector<uint8_t>& block) {
    if (block.empty()) return true;
    Exiv2::ExifData exif;
    try {
        Exiv2::ExifParser::decode(exif, block.data(), static_cast<uint32_t>(block.size()));
    } catch (const Error&) {
        throw;
    } catch (const std::exception&) {  // Exiv2's errors and the std exceptions of its checks
        return false;
    }
    for (const Exiv2::Exifdatum& d : exif) {
        const std::string key = d.key();
        if (key == "Exif.Image.XResolution" || key == "Exif.Image.YResolution" || key == "Exif.Image.ResolutionUnit")
            continue;
        if (key == "Exif.Image.Orientation" && d.count() > 0 && d.toLong() == 1) continue;
        return false;
    }
    return true;
}

codecs::Depth DepthOf(const codecs::ImageInfo& info) {
    const int bits = info.bits_per_pixel();
    if (info.samples_per_pixel >= 3 || bits > 8) return codecs::Depth::TrueColor;
    if (bits <= 1) return codecs::Depth::Mono;
    if (bits <= 4) return codecs::Depth::Colors16;
    return codecs::Depth::Colors256;
}

// The TIFF's own compression, or the nearest lossless one: a turn never adds JPEG loss.
codecs::TiffCompression TiffCompressionOf(std::span<const uint8_t> bytes) {
    try {
        ExivImage image = OpenExiv(bytes);
        const Exiv2::ExifData& exif = image->exifData();
        const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Compression"));
        const long c = it != exif.end() && it->count() > 0 ? it->toLong() : 1;
        if (c == 1) return codecs::TiffCompression::Uncompressed;
        if (c == 8 || c == 32946) return codecs::TiffCompression::Zip;
    } catch (const Error&) {
    }
    return codecs::TiffCompression::Lzw;
}

// The PNG chunks the writer does not make itself: texts, time, suggested palettes and colour-space notes
// are carried over byte for byte, the background colour (bKGD) is written again for the new file's type
// and palette; any other chunk is refused rather than dropped.
std::vector<uint8_t> PngChunksToCarry(std::span<const uint8_t> png, const fs::path& path) {
    static const std::set<std::string> kWritten = {"IHDR", "PLTE", "IDAT", "IEND", "pHYs", "iCCP", "bKGD"};
    static const std::set<std::string> kCarried = {"tEXt", "zTXt", "iTXt", "tIME", "gAMA", "cHRM", "sRGB",
                                                   "sBIT", "sPLT", "cICP", "mDCv", "cLLi"};
    std::vector<uint8_t> carried;
    for (const PngChunk& c : ReadPngChunks(png)) {
        if (kWritten.count(c.type)) continue;
        if (!kCarried.count(c.type)) Refuse(path, "holds PNG data (" + c.type + ") that turning would lose");
        carried.insert(carried.end(), png.begin() + static_cast<std::ptrdiff_t>(c.offset),
                       png.begin() + static_cast<std::ptrdiff_t>(c.offset + c.size));
    }
    return carried;
}

// The turned PNG with the chunks of the source it did not make itself.
std::vector<uint8_t> WithSourceChunks(std::vector<uint8_t> png, std::span<const uint8_t> source, const fs::path& path) {
    const std::vector<uint8_t> carried = PngChunksToCarry(source, path);
    if (!carried.empty()) png = InsertPngChunks(png, carried);
    bool has_background = false;
    for (const PngChunk& c : ReadPngChunks(source)) has_background |= c.type == "bKGD";
    if (!has_background) return png;
    const auto color = PngBackground(source);
    const std::vector<uint8_t> background = color ? PngBackgroundChunk(png, *color) : std::vector<uint8_t>{};
    if (background.empty()) Refuse(path, "has a background colour (bKGD) that cannot be written back");
    return InsertPngChunksBeforeData(png, background);
}

std::vector<uint8_t> EncodeKeepingType(const Bitmap& pic, const codecs::ImageInfo& info, double dpi_x,
                                       double dpi_y, std::span<const uint8_t> source, const fs::path& path) {
    using codecs::Depth;
    const Depth depth = DepthOf(info);
    const std::vector<uint8_t>* icc = info.metadata.icc.empty() ? nullptr : &info.metadata.icc;
    switch (info.format) {
        case codecs::ImageFormat::Bmp: return codecs::EncodeBmp(pic, depth, dpi_x, dpi_y);
        case codecs::ImageFormat::Png: {
            return WithSourceChunks(codecs::EncodePng(pic, depth, dpi_x, dpi_y, icc), source, path);
        }
        case codecs::ImageFormat::Tiff: {
            codecs::TiffWriteParams p;
            p.depth = depth == Depth::Colors16 ? Depth::Colors256 : depth;
            p.compression = TiffCompressionOf(source);
            p.dpi_x = dpi_x;
            p.dpi_y = dpi_y;
            p.icc = icc;
            return codecs::EncodeTiff(pic, p);
        }
        case codecs::ImageFormat::Tga: return codecs::EncodeTga(pic, depth == Depth::Colors16 ? Depth::Colors256 : depth, false);
        case codecs::ImageFormat::Pcx: return codecs::EncodePcx(pic, dpi_x, dpi_y);
        case codecs::ImageFormat::Ico: {
            codecs::IcoWriteParams p;
            p.size = std::max(pic.Width, pic.Height);
            if (pic.Width != pic.Height || (p.size != 16 && p.size != 32 && p.size != 64))
                Refuse(path, "is an icon of " + std::to_string(pic.Width) + " x " + std::to_string(pic.Height) +
                                 " pixels; only icons of 16, 32 or 64 pixels can be written back");
            p.depth = depth == Depth::Mono ? Depth::Colors16 : depth;
            return codecs::EncodeIco(pic, p);
        }
        default: break;
    }
    Refuse(path, "is of a type that cannot be written back");
}

bool SamePixels(const Bitmap& a, const Bitmap& b) {
    if (a.Width != b.Width || a.Height != b.Height) return false;
    for (int y = 0; y < a.Height; ++y)
        for (int x = 0; x < a.Width; ++x) {
            const Bgr p = a.Pixels[y][x], q = b.Pixels[y][x];
            if (p.r != q.r || p.g != q.g || p.b != q.b) return false;
        }
    return true;
}

// An alpha plane that is opaque throughout (an icon's empty mask) holds nothing a rewrite could lose.
bool SeeThrough(const codecs::DecodedImage& image) {
    return std::any_of(image.alpha.begin(), image.alpha.end(), [](uint8_t a) { return a != 255; });
}

bool NearlyEqual(double a, double b) { return std::abs(a - b) <= std::max(0.01, 0.005 * std::max(a, b)); }

std::vector<uint8_t> TurnByRewriting(std::span<const uint8_t> bytes, const codecs::ImageInfo& info, Transform t,
                                     const fs::path& path, RotateSourceResult& result) {
    if (!OnlyKeptExif(info.metadata.exif) || !info.metadata.xmp.empty() || !info.metadata.iptc.empty())
        Refuse(path, "carries metadata that turning would lose");
    if (info.frame_count > 1)
        Refuse(path, "holds " + std::to_string(info.frame_count) +
                         " pictures (sizes or pages); turning would keep only one");
    if (info.bits_per_sample > 8)
        Refuse(path, "has " + std::to_string(info.bits_per_sample) +
                         " bits per channel; turning would keep only 8");
    codecs::DecodedImage image = codecs::DecodeMemory(bytes, info, {});
    RefuseUnclean(path, image.info.warnings);
    if (SeeThrough(image)) Refuse(path, "has transparency, which turning would lose");
    const Bitmap turned = Apply(image.bitmap, t);
    image = {};
    const bool quarter = IsQuarterTurn(t);
    const double dpi_x = quarter ? info.dpi_y : info.dpi_x;
    const double dpi_y = quarter ? info.dpi_x : info.dpi_y;
    std::vector<uint8_t> out = EncodeKeepingType(turned, info, dpi_x, dpi_y, bytes, path);

    // The new file is read back: whatever the writer could not keep (the depth, a colour, the resolution,
    // the colour profile) shows here, and the photo is then left as it was.
    const codecs::ImageInfo written = codecs::ProbeMemory(out);
    if (written.bits_per_pixel() != info.bits_per_pixel())
        Refuse(path, "has " + std::to_string(info.bits_per_pixel()) + " bits per pixel, which cannot be written back");
    if (written.metadata.icc != info.metadata.icc) Refuse(path, "has a colour profile that turning would lose");
    if ((info.dpi_x > 0 || info.dpi_y > 0) && (!NearlyEqual(written.dpi_x, dpi_x) || !NearlyEqual(written.dpi_y, dpi_y)))
        Refuse(path, "has a resolution that cannot be written back");
    const codecs::DecodedImage check = codecs::DecodeMemory(out);
    if (SeeThrough(check) || !SamePixels(check.bitmap, turned))
        Refuse(path, "has colours that cannot be written back exactly");
    result = {turned.Width, turned.Height, true};
    return out;
}

}  // namespace

std::vector<uint8_t> RefreshExif(std::span<const uint8_t> jpeg, int width, int height) {
    ExivImage image = OpenExiv(jpeg);
    try {
        Exiv2::ExifData& exif = image->exifData();
        Exiv2::XmpData& xmp = image->xmpData();
        // The block is written again as a whole: entries no reader knows would make it unreadable.
        bool changed = codecs::DropEntriesOfInvalidType(exif) > 0;
        // The pixels now stand as they are seen: any turn the file asked of its viewers is done.
        const auto xmp_orientation = xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation"));
        if (xmp_orientation != xmp.end() && xmp_orientation->toString() != "1") {
            xmp_orientation->setValue("1");
            changed = true;
        }
        if (!exif.empty()) {
            const auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
            if (orientation != exif.end()) orientation->setValue("1");
            UpdateDimension(exif, "Exif.Photo.PixelXDimension", width);
            UpdateDimension(exif, "Exif.Photo.PixelYDimension", height);
            Exiv2::ExifThumb thumb(exif);
            try {
                const std::vector<uint8_t> small = MakeThumbnail(jpeg);
                thumb.setJpegThumbnail(small.data(), static_cast<long>(small.size()));
            } catch (const Error&) {
                // No faithful preview can be made (a CMYK photo): an outdated thumbnail would show the
                // picture the wrong way round, so it goes.
                thumb.erase();
            }
            changed = true;
        }
        if (!changed) return {jpeg.begin(), jpeg.end()};
        image->writeMetadata();
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {  // Exiv2's errors and the std exceptions of its checks
        throw Error(std::string("The photo's EXIF data cannot be updated: ") + e.what() + ".");
    }
    return ExivBytes(*image);
}

namespace {

// The file with only its Orientation (EXIF, and XMP where it has one) changed to `orientation`.
std::vector<uint8_t> WithOrientation(std::span<const uint8_t> jpeg, int orientation) {
    ExivImage image = OpenExiv(jpeg);
    try {
        Exiv2::ExifData& exif = image->exifData();
        codecs::DropEntriesOfInvalidType(exif);
        exif["Exif.Image.Orientation"] = static_cast<uint16_t>(orientation);
        Exiv2::XmpData& xmp = image->xmpData();
        const auto xmp_orientation = xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation"));
        if (xmp_orientation != xmp.end()) xmp_orientation->setValue(std::to_string(orientation));
        image->writeMetadata();
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {  // Exiv2's errors and the std exceptions of its checks
        throw Error(std::string("The photo's EXIF orientation cannot be written: ") + e.what() + ".");
    }
    return ExivBytes(*image);
}

// The Orientation that asks viewers for `op` (every op is one of the eight).
int OrientationFor(PixelOp op) {
    for (int o = 1; o <= 8; ++o)
        if (UprightOp(o) == op) return o;
    return 1;
}

}  // namespace

std::vector<uint8_t> RotateJpegFile(std::span<const uint8_t> jpeg, Transform t, RotateSourceResult* result,
                                    const RotateOptions& options) {
    // The command applies to the photo as it is seen: a photo stored sideways with an Orientation tag is
    // first stood upright, and both turns are made as one.
    int orientation = 1;
    try {
        orientation = OrientationOf(OpenExiv(jpeg)->exifData());
    } catch (const Error&) {
    }
    const PixelOp op = Combine(UprightOp(orientation), ToPixelOp(t));
    const JpegHeader header = ReadJpegHeader(jpeg);
    RotateSourceResult done;
    std::vector<uint8_t> out;
    if (!CanTransformLosslessly(header, op) && options.partial_blocks == PartialBlocks::kOrientationOnly) {
        // The pixels stay as stored; the new Orientation asks viewers for the whole turn.
        out = WithOrientation(jpeg, OrientationFor(op));
        done = {SwapsSides(op) ? header.height : header.width, SwapsSides(op) ? header.width : header.height, true,
                true, false};
    } else {
        const bool trim = !CanTransformLosslessly(header, op) && options.partial_blocks == PartialBlocks::kTrim;
        JpegTransformResult turned = trim ? TransformJpegTrimmed(jpeg, op) : TransformJpeg(jpeg, op);
        done = {turned.width, turned.height, turned.lossless, false, trim};
        out = RefreshExif(turned.jpeg, turned.width, turned.height);
    }
    if (result) *result = done;
    return out;
}

RotateSourceResult RotateSource(const fs::path& path, Transform t, const RotateOptions& options) {
    const std::vector<uint8_t> bytes = ReadSourceFile(path);
    CheckWritable(path);
    const codecs::ImageFormat named = codecs::FormatOfExtension(path);
    RotateSourceResult result;
    if (LooksLikeJpeg(bytes) && named == codecs::ImageFormat::Jpeg) {
        // A header that cannot be read at all is left to the turn, which says what is wrong with it.
        std::vector<std::string> warnings;
        try {
            warnings = codecs::ProbeMemory(bytes).warnings;
        } catch (const Error&) {
        }
        RefuseUnclean(path, warnings);
        const std::vector<uint8_t> out = RotateJpegFile(bytes, t, &result, options);
        WriteFileAtomically(path, out);
        return result;
    }
    const codecs::ImageInfo info = codecs::ProbeMemory(bytes);
    const std::string type = codecs::FormatName(info.format);
    if (info.format != named) {
        if (named != codecs::ImageFormat::Unknown) Refuse(path, "holds a " + type + " picture under another type's name");
        Refuse(path, "is a " + type + " picture under a name that does not say so");
    }
    if (!CanBeWrittenBack(info.format)) Refuse(path, "is a " + type + " picture, a type that cannot be written back");
    if (IsBigTiff(bytes)) Refuse(path, "is a BigTIFF file, which cannot be written back");
    RefuseUnclean(path, info.warnings);
    std::vector<uint8_t> out;
    if (info.format == codecs::ImageFormat::Gif) {
        out = TurnGif(bytes, info, t, path, result);
    } else {
        if (BlockOrientation(info.metadata.exif, path) != 1)
            Refuse(path, "is stored turned (EXIF Orientation); only JPEG photos can be stood upright in place");
        out = TurnByRewriting(bytes, info, t, path, result);
    }
    WriteFileAtomically(path, out);
    return result;
}

}  // namespace lumetra::source_edit
