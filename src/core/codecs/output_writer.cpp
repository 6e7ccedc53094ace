/*
 * Turns one composed picture into the bytes of an output file and writes them. EncodeOutput checks
 * the target's name, reduces the metadata and settles the resolution, then hands the picture to
 * the chosen format's encoder; for "Keep Original Format" the target's extension and the photo's
 * read depth pick the encoder. GIF targets and animated GIF sources take their own path:
 * ForEachComposedGifFrame composites each frame on a white screen, runs it through the compose
 * callback and hands it to the GIF animation writer or the animated WebP encoder. Write encodes
 * fully, then replaces the file atomically.
 */
#include "core/codecs/output_writer.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "core/base/atomic_file.h"
#include "core/codecs/color_profile.h"
#include "core/codecs/encode.h"
#include "core/codecs/gif_writer.h"
#include "core/codecs/metadata_choice.h"
#include "core/codecs/quantize.h"
#include "core/codecs/write_gif_animation.h"
#include "core/base/error.h"
#include "core/platform/settings.h"
#include "core/imaging/rounding.h"

namespace lumetra::codecs {

namespace fs = std::filesystem;
using codecs::Depth;
using codecs::OutputFormat;
using codecs::OutputOptions;

namespace {

std::string Lower(std::string s) {
    // Cast through unsigned char because std::tolower is undefined for negative char values other
    // than EOF.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The depth a photo was read with, as the nearest depth the writers offer.
Depth DepthOf(const codecs::ImageInfo* info) {
    // No info about the photo means 24-bit; otherwise three or more samples, or more than 8 bits,
    // mean true colour, and with one sample a bits_per_pixel of 4 gives Colors16 and of 8 gives
    // Colors256.
    if (!info) return Depth::TrueColor;
    const int bits = info->bits_per_pixel();
    if (info->samples_per_pixel >= 3 || bits > 8) return Depth::TrueColor;
    if (bits <= 1) return Depth::Mono;
    if (bits <= 4) return Depth::Colors16;
    return Depth::Colors256;
}

const char* FormatExtension(OutputFormat f) {
    switch (f) {
        case OutputFormat::Jpeg: return "jpg";
        case OutputFormat::Gif: return "gif";
        case OutputFormat::Bmp: return "bmp";
        case OutputFormat::Tga: return "tga";
        case OutputFormat::Tiff: return "tif";
        case OutputFormat::Pcx: return "pcx";
        case OutputFormat::Png: return "png";
        case OutputFormat::Ico: return "ico";
        case OutputFormat::Webp: return "webp";
        case OutputFormat::Avif: return "avif";
        case OutputFormat::Jxl: return "jxl";
        // KeepOriginal and values outside the enum have no extension of their own.
        default: return "";
    }
}

// The photo's metadata as the output carries it: reduced to the chosen fields, and with the sRGB profile
// in place of the photo's own when its pixels were converted to sRGB.
Metadata OutputMetadata(const WriteSource& src, const OutputOptions& o) {
    if (!src.info) return {};
    // The choice reduces the metadata first, and the profile is swapped on what remains.
    Metadata m = ApplyMetadataChoice(src.info->metadata, o.metadata);
    if (o.color == codecs::ColorChoice::Srgb && NeedsSrgbConversion(m.icc)) m.icc = SrgbProfile();
    return m;
}

// Null when there is no profile to embed.
const std::vector<uint8_t>* IccOf(const Metadata& m) { return m.icc.empty() ? nullptr : &m.icc; }

// How the EXIF block is brought up to date, whatever the format that carries it.
codecs::JpegWriteParams ExifParams(const Metadata& meta, bool with_text, const OutputOptions& o, double dpi_x,
                                   double dpi_y) {
    codecs::JpegWriteParams p;
    p.dpi_x = dpi_x;
    p.dpi_y = dpi_y;
    p.metadata = &meta;
    // An empty description, or the EXIF box's placeholder, leaves the photo's own tags as they are; with
    // no metadata at all, the text is not written either.
    p.set_exif_text = with_text && o.exif_text_enabled && platform::WritesImageDescription(o.exif_text) &&
                      o.metadata != codecs::MetadataChoice::None;
    p.exif_text = o.exif_text;
    // The embedded thumbnail is a copy of the photo as taken: it goes with the camera's fields.
    p.thumbnail = o.metadata == codecs::MetadataChoice::Keep || o.metadata == codecs::MetadataChoice::NoGps;
    // A reduced block says outright that the picture is upright; "keep" writes the photo's block as before.
    p.always_orientation = o.metadata != codecs::MetadataChoice::Keep;
    return p;
}

std::vector<uint8_t> WriteJpeg(const Bitmap& pic, const Metadata& meta, int quality, bool with_text,
                               const OutputOptions& o, double dpi_x, double dpi_y) {
    codecs::JpegWriteParams p = ExifParams(meta, with_text, o, dpi_x, dpi_y);
    p.quality = quality;
    return codecs::EncodeJpeg(pic, p);
}

codecs::WebMetadata WebMetadataOf(const Bitmap& pic, const Metadata& meta, const OutputOptions& o, double dpi_x,
                                  double dpi_y) {
    codecs::WebMetadata w;
    // The EXIF block is rebuilt as for JPEG, EXIF text included; XMP and ICC are carried as
    // OutputMetadata reduced them.
    w.exif = codecs::BuildOutputExif(meta.exif, pic, ExifParams(meta, true, o, dpi_x, dpi_y));
    w.xmp = meta.xmp;
    w.icc = meta.icc;
    return w;
}

bool AnimatedGifSource(const WriteSource& src) {
    // The source's extension is compared case-insensitively; a GIF with one frame, or one read
    // without its animation, is written as a still picture.
    return Lower(src.path.extension().string()) == ".gif" && src.animation && src.animation->frames.size() >= 2;
}

std::vector<uint8_t> WriteWebp(const fs::path& target, const Bitmap& composed, const WriteSource& src,
                               const OutputOptions& o, const ComposeFrame& compose, const Metadata& meta,
                               double dpi_x, double dpi_y) {
    codecs::WebpWriteParams p;
    p.quality = o.webp_quality;
    p.lossless = o.webp_lossless;
    p.effort = o.webp_effort;
    p.alpha = src.alpha;
    p.metadata = WebMetadataOf(composed, meta, o, dpi_x, dpi_y);
    // A still picture is encoded once, with the photo's alpha plane.
    if (!AnimatedGifSource(src)) return codecs::EncodeWebp(composed, p);
    if (!compose) throw Error("Cannot write \"" + target.string() + "\": no way to compose the GIF's frames.");
    std::vector<codecs::WebpFrame> frames;
    ForEachComposedGifFrame(*src.animation, compose, [&](Bitmap&& picture, const GifControl& control) {
        // GIF delays are hundredths of a second; browsers show 0 and 1 as 100 ms, and so do we.
        frames.push_back({std::move(picture), control.delay <= 1 ? 100 : control.delay * 10});
    });
    // src.alpha describes the single composed picture, so the frames are encoded without it.
    p.alpha = nullptr;
    return codecs::EncodeWebpAnimation(frames, p);
}

std::vector<uint8_t> WriteGif(const fs::path& target, const Bitmap& composed, const WriteSource& src,
                              const OutputOptions& o, const ComposeFrame& compose) {
    // Animated sources keep all their frames whatever gif_depth says; their palette follows
    // gif_ani_option instead.
    if (AnimatedGifSource(src)) {
        if (!compose) throw Error("Cannot write \"" + target.string() + "\": no way to compose the GIF's frames.");
        return ComposeGifAnimation(*src.animation, compose, o.gif_ani_option);
    }
    codecs::GifWriteParams p;
    // GIF holds at most 256 colours, so TrueColor is written as Colors256.
    p.depth = o.gif_depth == Depth::TrueColor ? Depth::Colors256 : o.gif_depth;
    p.transparent = o.gif_transparent;
    p.color = o.gif_color;
    return codecs::EncodeGif(composed, p);
}

}  // namespace

std::string OutputExtension(OutputFormat format, const fs::path& source) {
    if (format == OutputFormat::KeepOriginal) {
        // The extension as spelled, without its dot: "Photo.JPEG" gives "JPEG", and a name without
        // an extension gives an empty string.
        std::string ext = source.extension().string();
        return ext.empty() ? ext : ext.substr(1);
    }
    return FormatExtension(format);
}

std::vector<uint8_t> EncodeOutput(const fs::path& target, const Bitmap& composed, const WriteSource& src,
                                  const OutputOptions& o, const ComposeFrame& compose) {
    const std::string ext = Lower(target.extension().string());
    // A .gif target takes the GIF path whatever o.format says, ahead of the empty-picture and name
    // checks below.
    if (ext == ".gif") return WriteGif(target, composed, src, o, compose);
    if (composed.empty()) throw Error("Cannot write \"" + target.string() + "\": the picture is empty.");

    // A chosen format demands its own extension: with Png, "a.PNG" passes and "a.jpg" throws.
    if (o.format != OutputFormat::KeepOriginal && ext != std::string(".") + FormatExtension(o.format))
        throw Error("Cannot write \"" + target.string() + "\": the name must end in \"." +
                    FormatExtension(o.format) + "\" for this format.");

    const Metadata meta = OutputMetadata(src, o);
    double dpi_x = 0, dpi_y = 0;
    // New DPI, passed through Round, sets both axes; otherwise the photo's resolution is kept, and
    // without info both stay 0.
    if (o.new_dpi_enabled) {
        dpi_x = dpi_y = static_cast<double>(Round(o.new_dpi));
    } else if (src.info) {
        dpi_x = src.info->dpi_x;
        dpi_y = src.info->dpi_y;
    }

    switch (o.format) {
        case OutputFormat::KeepOriginal: {
            // The depth the photo was read with; the branches below raise Colors16 for TIFF and
            // TGA, and Mono for ICO.
            const Depth depth = DepthOf(src.info);
            if (ext == ".jpg") return WriteJpeg(composed, meta, o.jpeg_quality, true, o, dpi_x, dpi_y);
            if (ext == ".jpeg" || ext == ".jpe" || ext == ".jfif") {
                // Only ".jpg" takes the slider's quality; other JPEG names keep the photo's own.
                const int q = src.info && src.info->jpeg_quality > 0 ? src.info->jpeg_quality : kDefaultJpegQuality;
                return WriteJpeg(composed, meta, q, false, o, dpi_x, dpi_y);
            }
            if (ext == ".bmp" || ext == ".dib")
                return codecs::EncodeBmp(composed, depth, dpi_x, dpi_y);
            if (ext == ".png") return codecs::EncodePng(composed, depth, dpi_x, dpi_y, IccOf(meta));
            if (ext == ".tif" || ext == ".tiff") {
                codecs::TiffWriteParams p;
                p.depth = depth == Depth::Colors16 ? Depth::Colors256 : depth;
                p.dpi_x = dpi_x;
                p.dpi_y = dpi_y;
                p.icc = IccOf(meta);
                return codecs::EncodeTiff(composed, p);
            }
            if (ext == ".tga") return codecs::EncodeTga(composed, depth == Depth::Colors16 ? Depth::Colors256 : depth, false);
            if (ext == ".pcx") return codecs::EncodePcx(composed, dpi_x, dpi_y);
            if (ext == ".ico") {
                codecs::IcoWriteParams p;
                // Icon size from the photo's larger side: 48 × 20 gives 48 and so 64, 12 × 16
                // gives 16; with no info, 32.
                const int side = src.info ? std::max(src.info->width, src.info->height) : 32;
                p.size = side <= 16 ? 16 : (side <= 32 ? 32 : 64);
                p.depth = depth == Depth::Mono ? Depth::Colors16 : depth;
                return codecs::EncodeIco(composed, p);
            }
            // The web formats keep their own kind, with the options of their groups.
            if (ext == ".webp") return WriteWebp(target, composed, src, o, compose, meta, dpi_x, dpi_y);
            if (ext == ".avif" || ext == ".jxl") {
                // Rerun with the format set, so the Avif or Jxl branch applies its options; the
                // name check passes because the extension is that format's own, and the second
                // pass cannot come back here.
                OutputOptions as = o;
                as.format = ext == ".avif" ? OutputFormat::Avif : OutputFormat::Jxl;
                return EncodeOutput(target, composed, src, as, compose);
            }
            throw Error("Cannot write \"" + target.string() + "\": pictures of type \"" +
                        target.extension().string() + "\" cannot be written; choose an output format.");
        }
        case OutputFormat::Jpeg:
            return WriteJpeg(composed, meta, o.jpeg_quality, true, o, dpi_x, dpi_y);
        case OutputFormat::Bmp: {
            if (o.bmp_black_white == codecs::BmpBlackWhite::Off)
                return codecs::EncodeBmp(composed, o.bmp_depth, dpi_x, dpi_y);
            // composed is const, so the black-and-white reduction works on a copy, which is then
            // encoded at bmp_depth.
            Bitmap bw = Bitmap::CreateCopy(composed);
            if (o.bmp_black_white == codecs::BmpBlackWhite::Nearest)
                codecs::ReduceBlackWhiteNearest(bw);
            else
                codecs::ReduceBlackWhiteStucki(bw);
            return codecs::EncodeBmp(bw, o.bmp_depth, dpi_x, dpi_y);
        }
        case OutputFormat::Tga:
            return codecs::EncodeTga(composed, o.tga_depth, o.tga_compression);
        case OutputFormat::Tiff: {
            codecs::TiffWriteParams p;
            // Colors16 is raised to Colors256 here, as in the "Keep Original Format" TIFF path.
            p.depth = o.tif_depth == Depth::Colors16 ? Depth::Colors256 : o.tif_depth;
            p.compression = o.tif_compression;
            p.jpeg_quality = codecs::kTiffJpegQuality;
            p.dpi_x = dpi_x;
            p.dpi_y = dpi_y;
            p.icc = IccOf(meta);
            return codecs::EncodeTiff(composed, p);
        }
        case OutputFormat::Pcx:
            return codecs::EncodePcx(composed, dpi_x, dpi_y);
        case OutputFormat::Png:
            return codecs::EncodePng(composed, o.png_depth, dpi_x, dpi_y, IccOf(meta));
        case OutputFormat::Ico: {
            codecs::IcoWriteParams p;
            p.size = o.ico_size;
            p.depth = o.ico_depth == Depth::Mono ? Depth::Colors16 : o.ico_depth;
            p.transparent = o.ico_transparent;
            p.color = o.ico_color;
            return codecs::EncodeIco(composed, p);
        }
        case OutputFormat::Webp:
            return WriteWebp(target, composed, src, o, compose, meta, dpi_x, dpi_y);
        case OutputFormat::Avif: {
            codecs::AvifWriteParams p;
            p.quality = o.avif_quality;
            p.speed = o.avif_speed;
            // The photo's alpha plane goes along, and the metadata is built as for WebP.
            p.alpha = src.alpha;
            p.metadata = WebMetadataOf(composed, meta, o, dpi_x, dpi_y);
            return codecs::EncodeAvif(composed, p);
        }
        case OutputFormat::Jxl: {
            codecs::JxlWriteParams p;
            p.quality = o.jxl_quality;
            p.lossless = o.jxl_lossless;
            p.effort = o.jxl_effort;
            p.threads = o.jxl_threads;
            p.alpha = src.alpha;
            p.metadata = WebMetadataOf(composed, meta, o, dpi_x, dpi_y);
            return codecs::EncodeJxl(composed, p);
        }
        default:
            break;
    }
    // Only a format value outside the enum that got past the name check above ends here.
    throw Error("Cannot write \"" + target.string() + "\": unknown output format.");
}

void Write(const fs::path& target, const Bitmap& composed, const WriteSource& source, const OutputOptions& options,
           const ComposeFrame& compose) {
    // Encode fully before touching the disk: an encoder error then leaves nothing behind at all.
    const std::vector<uint8_t> bytes = EncodeOutput(target, composed, source, options, compose);
    // An output replaces a link at its name, never the file the link leads to.
    WriteFileAtomically(target, bytes, LinkAtTarget::kReplaceLink);
}

std::vector<uint8_t> ComposeGifAnimation(const codecs::GifAnimation& source, const ComposeFrame& compose,
                                codecs::GifAnimationOption option) {
    // The writer takes each composed frame in turn; Finish returns the whole file.
    codecs::GifAnimationWriter writer(option);
    ForEachComposedGifFrame(source, compose,
                            [&](Bitmap&& picture, const GifControl& control) { writer.AddFrame(picture, control); });
    return writer.Finish();
}

void ForEachComposedGifFrame(const codecs::GifAnimation& source, const ComposeFrame& compose,
                             const std::function<void(Bitmap&&, const GifControl&)>& take) {
    if (source.screen_width <= 0 || source.screen_height <= 0)
        throw Error("The GIF has no picture area.");
    if (!compose) throw Error("No way to compose the GIF's frames.");
    // The screen is composited in true colour, so a frame with its own palette never changes the colours
    // of what earlier frames left on it. White is what "restore to background" leaves, and the start.
    Bitmap canvas(source.screen_width, source.screen_height);
    canvas.Fill({255, 255, 255});

    auto control_of = [](const codecs::GifFrame& f) -> std::optional<codecs::GifControl> {
        if (!f.has_graphic_control) return std::nullopt;
        return codecs::GifControl{f.delay, f.disposal, f.transparent, f.transparent_index};
    };
    std::optional<codecs::GifControl> prev;
    // prev starts as the first frame's own control, so the disposal test also runs before the
    // first frame; a 2 there clears a canvas that is already white.
    if (!source.frames.empty()) prev = control_of(source.frames.front());

    for (const codecs::GifFrame& frame : source.frames) {
        // A frame with no area is neither drawn nor handed on, and its disposal never takes
        // effect, because prev still holds the control of the frame before it.
        if (frame.width <= 0 || frame.height <= 0) continue;
        if (frame.indexes.size() != static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height))
            throw Error("A frame of the GIF is damaged (its pixel data does not match its size).");
        // The disposal of the frame shown before decides whether this one starts on a cleared
        // screen; only 2 clears, and any other value leaves the screen as the previous frame left
        // it.
        const bool clear = prev && prev->disposal == 2;
        prev = control_of(frame);
        if (clear) canvas.Fill({255, 255, 255});

        // The frame is clipped to the screen: left −5 and width 20 on a 10-wide screen draws
        // screen columns 0 … 9 from frame columns 5 … 14.
        const int x0 = std::max(0, frame.left), y0 = std::max(0, frame.top);
        const int x1 = std::min(canvas.Width, frame.left + frame.width);
        const int y1 = std::min(canvas.Height, frame.top + frame.height);
        for (int y = y0; y < y1; ++y) {
            Bgr* row = canvas.Pixels[static_cast<size_t>(y)];
            const uint8_t* in = &frame.indexes[static_cast<size_t>(y - frame.top) * frame.width];
            for (int x = x0; x < x1; ++x) {
                const uint8_t v = in[x - frame.left];
                if (frame.transparent && v == frame.transparent_index) continue;
                // An index past the palette has no colour; leave the screen as it was.
                if (v >= frame.palette.size()) continue;
                const codecs::PaletteColor& c = frame.palette[v];
                // Palette entries are read as r, g, b; the canvas stores b, g, r.
                row[x] = {c.b, c.g, c.r};
            }
        }

        // compose gets the canvas by const reference and returns a new picture, so the next frame
        // is drawn over the plain composite without the layers.
        Bitmap composed = compose(canvas);
        // A frame without graphic-control data is shown with delay 1, disposal 0 and no
        // transparency; held as prev, these also leave the next frame's screen uncleared.
        if (!prev) prev = codecs::GifControl{1, 0, false, 0};
        take(std::move(composed), *prev);
    }
}

}  // namespace lumetra::codecs
