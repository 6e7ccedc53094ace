// WebP through libwebp: still pictures straight into the BGR rows, animations as their first full frame.

#include <webp/decode.h>
#include <webp/demux.h>

#include <memory>
#include <vector>

#include "core/base/lazy_library.h"
#include "core/codecs/decode_internal.h"

namespace lumetra::codecs::detail {
namespace {

// libwebpdemux with the libwebp it brings, opened the first time a WebP file is read
// (core/base/lazy_library.h). The header's inline helpers call the versioned entry points listed here.
#define LUMETRA_WEBP_DECODE_FUNCTIONS(X)  \
    X(WebPGetFeaturesInternal)            \
    X(WebPDecodeBGRInto)                  \
    X(WebPDecodeBGRAInto)                 \
    X(WebPDemuxInternal)                  \
    X(WebPDemuxDelete)                    \
    X(WebPDemuxGetI)                      \
    X(WebPAnimDecoderOptionsInitInternal) \
    X(WebPAnimDecoderNewInternal)         \
    X(WebPAnimDecoderDelete)              \
    X(WebPAnimDecoderGetInfo)             \
    X(WebPAnimDecoderGetNext)
// This builds the table of libwebp entry points that Webp() hands out.
LUMETRA_LAZY_LIBRARY(WebpDecodeLibrary, LUMETRA_SONAME_WEBPDEMUX, "the WebP decoder (libwebp)",
                     LUMETRA_WEBP_DECODE_FUNCTIONS);

const WebpDecodeLibrary& Webp() { return WebpDecodeLibrary::Get(); }

WebPDemuxer* OpenDemuxer(const WebPData& data) {
    return Webp().WebPDemuxInternal(&data, 0, nullptr, WEBP_DEMUX_ABI_VERSION);
}
void CloseDemuxer(WebPDemuxer* demux) { Webp().WebPDemuxDelete(demux); }
void CloseAnimationDecoder(WebPAnimDecoder* decoder) { Webp().WebPAnimDecoderDelete(decoder); }

// Reads only the bitstream header and fails on any status other than OK.
WebPBitstreamFeatures Features(std::span<const uint8_t> data) {
    WebPBitstreamFeatures f;
    if (Webp().WebPGetFeaturesInternal(data.data(), data.size(), &f, WEBP_DECODER_ABI_VERSION) != VP8_STATUS_OK)
        Fail("The WebP file is damaged.");
    return f;
}

// Splits interleaved BGRA rows of the given stride into the colour rows and the alpha plane. The
// image must already own a width×height alpha buffer.
void SplitBgra(const uint8_t* src, int stride, DecodedImage& image) {
    const int w = image.bitmap.Width;
    for (int y = 0; y < image.bitmap.Height; ++y) {
        const uint8_t* s = src + static_cast<size_t>(y) * static_cast<size_t>(stride);
        BgrRow line = image.bitmap.Pixels[static_cast<size_t>(y)];
        uint8_t* a = image.alpha.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x, s += 4) {
            line[x] = {s[0], s[1], s[2]};
            a[x] = s[3];
        }
    }
}

}  // namespace

ImageInfo ProbeWebp(std::span<const uint8_t> data) {
    const WebPBitstreamFeatures f = Features(data);
    ImageInfo info;
    info.width = f.width;
    info.height = f.height;
    info.has_alpha = f.has_alpha != 0;
    info.samples_per_pixel = info.has_alpha ? 4 : 3;
    // For animations the canvas size replaces the size from the bitstream features. If the demuxer
    // cannot open, the feature values stay.
    if (f.has_animation) {
        WebPData wd{data.data(), data.size()};
        std::unique_ptr<WebPDemuxer, void (*)(WebPDemuxer*)> demux(OpenDemuxer(wd), CloseDemuxer);
        if (demux) {
            info.width = static_cast<int>(Webp().WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH));
            info.height = static_cast<int>(Webp().WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT));
            info.frame_count = static_cast<int>(Webp().WebPDemuxGetI(demux.get(), WEBP_FF_FRAME_COUNT));
        }
    }
    return info;
}

DecodedImage DecodeWebp(std::span<const uint8_t> data, const DecodeOptions& options) {
    const WebPBitstreamFeatures f = Features(data);
    if (f.has_animation) {
        WebPData wd{data.data(), data.size()};
        WebPAnimDecoderOptions opts;
        if (!Webp().WebPAnimDecoderOptionsInitInternal(&opts, WEBP_DEMUX_ABI_VERSION))
            Fail("Cannot set up the WebP decoder (library version mismatch).");
        // BGRA matches the byte order SplitBgra expects. Threads are turned off.
        opts.color_mode = MODE_BGRA;
        opts.use_threads = 0;
        std::unique_ptr<WebPDemuxer, void (*)(WebPDemuxer*)> demux(OpenDemuxer(wd), CloseDemuxer);
        if (!demux) Fail("The WebP animation is damaged.");
        // The canvas size is checked before the animation decoder allocates its frame buffers.
        CheckPictureSize(Webp().WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH),
                         Webp().WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT), options);
        std::unique_ptr<WebPAnimDecoder, void (*)(WebPAnimDecoder*)> dec(
            Webp().WebPAnimDecoderNewInternal(&wd, &opts, WEBP_DEMUX_ABI_VERSION), CloseAnimationDecoder);
        WebPAnimInfo ai;
        if (!dec || !Webp().WebPAnimDecoderGetInfo(dec.get(), &ai)) Fail("The WebP animation is damaged.");
        uint8_t* frame = nullptr;
        int timestamp = 0;
        // The first call yields the first frame composed on the full canvas. The buffer belongs to
        // the decoder, so it is copied out before dec is destroyed.
        if (!Webp().WebPAnimDecoderGetNext(dec.get(), &frame, &timestamp)) Fail("The WebP animation is damaged.");
        DecodedImage image = NewPicture(static_cast<int>(ai.canvas_width), static_cast<int>(ai.canvas_height), true, options);
        SplitBgra(frame, static_cast<int>(ai.canvas_width) * 4, image);
        DropOpaqueAlpha(image);
        return image;
    }
    CheckPictureSize(f.width, f.height, options);
    DecodedImage image = NewPicture(f.width, f.height, f.has_alpha != 0, options);
    if (!f.has_alpha) {
        // Without alpha, libwebp writes straight into the bitmap memory, using its row increment
        // as the stride.
        if (!Webp().WebPDecodeBGRInto(data.data(), data.size(), image.bitmap.Bits,
                                      static_cast<size_t>(image.bitmap.Size), image.bitmap.RowInc))
            Fail("The WebP file is damaged.");
        return image;
    }
    // With alpha, the picture is decoded into a 4-byte-per-pixel buffer first, because the bitmap
    // holds only three bytes per pixel.
    const int stride = f.width * 4;
    std::vector<uint8_t> bgra(static_cast<size_t>(stride) * static_cast<size_t>(f.height));
    if (!Webp().WebPDecodeBGRAInto(data.data(), data.size(), bgra.data(), bgra.size(), stride))
        Fail("The WebP file is damaged.");
    SplitBgra(bgra.data(), stride, image);
    DropOpaqueAlpha(image);
    return image;
}

}  // namespace lumetra::codecs::detail
