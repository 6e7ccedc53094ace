// Single-frame GIF output (2, 16 or 256 colours, optional transparent colour) and the giflib writer that
// animated output shares.

#include <algorithm>
#include <cstring>
#include <string>

#include "core/codecs/encode.h"
#include "core/codecs/gif_library.h"
#include "core/codecs/gif_writer.h"
#include "core/codecs/quantize.h"
#include "core/base/error.h"

namespace lumetra::codecs {

using detail::Gif;

namespace {

// The write callback giflib calls with the encoded bytes, appending them to the vector passed as
// user data when the file was opened. On allocation failure it reports 0 bytes written, so giflib
// sees a write error and no C++ exception passes through its C frames.
int OnOutput(GifFileType* gif, const GifByteType* data, int n) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    try {
        out->insert(out->end(), data, data + n);
    } catch (const std::exception&) {
        return 0;
    }
    return n;
}

}  // namespace

// GIF stores the screen size in 16-bit fields, so sizes outside 1..65535 are refused before giflib
// is opened.
GifWriter::GifWriter(int screen_width, int screen_height) : width_(screen_width), height_(screen_height) {
    if (width_ <= 0 || height_ <= 0 || width_ > 0xFFFF || height_ > 0xFFFF)
        throw Error("The picture does not fit in a GIF (" + std::to_string(width_) + " x " + std::to_string(height_) +
                    " pixels; at most 65535 on a side).");
    int err = 0;
    gif_ = Gif().EGifOpen(&out_, OnOutput, &err);
    if (!gif_) throw Error(std::string("Cannot encode the GIF picture: ") + Gif().GifErrorString(err));
    // The true argument selects the GIF89 version, which the graphic control and application
    // extensions written below need.
    Gif().EGifSetGifVersion(gif_, true);
    // Colour resolution 8, background index 0 and no global colour map: each frame brings its own
    // local map in PutFrame.
    if (Gif().EGifPutScreenDesc(gif_, width_, height_, 8, 0, nullptr) == GIF_ERROR) Fail("screen");
}

// Closes the file only when Finish has not already done so; Finish sets gif_ to null for this
// reason.
GifWriter::~GifWriter() {
    if (gif_) Gif().EGifCloseFile(gif_, nullptr);
}

void GifWriter::Fail(const char* what) {
    // The error code comes from the open handle; without one, code 0 is looked up.
    const int code = gif_ ? gif_->Error : 0;
    const char* msg = Gif().GifErrorString(code);
    throw Error(std::string("Cannot encode the GIF picture (") + what + "): " + (msg ? msg : "unknown error"));
}

// Writes the application extension that holds a loop count, as sub-block 1 followed by the count
// little-endian; a count of 0 gives bytes 1, 0, 0, and counts above 65535 keep only their low 16
// bits.
void GifWriter::PutLoop(int count) {
    static const GifByteType kApp[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    const GifByteType sub[] = {1, static_cast<GifByteType>(count & 0xFF), static_cast<GifByteType>((count >> 8) & 0xFF)};
    if (Gif().EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        Gif().EGifPutExtensionBlock(gif_, sizeof kApp, kApp) == GIF_ERROR ||
        Gif().EGifPutExtensionBlock(gif_, sizeof sub, sub) == GIF_ERROR ||
        Gif().EGifPutExtensionTrailer(gif_) == GIF_ERROR)
        Fail("loop");
}

void GifWriter::PutFrame(const IndexedImage& image, int left, int top, const GifControl* control) {
    // A frame needs one to 256 palette entries.
    if (image.palette.empty() || image.palette.size() > 256) Fail("palette");
    if (control) {
        GraphicsControlBlock gcb{};
        // Each value is clamped to the range of its field: disposal to 0..7, delay to 16 bits, the
        // transparent index to 0..255.
        gcb.DisposalMode = std::clamp(control->disposal, 0, 7);
        gcb.UserInputFlag = false;
        gcb.DelayTime = std::clamp(control->delay, 0, 0xFFFF);
        gcb.TransparentColor = control->transparent ? std::clamp(control->transparent_index, 0, 255) : NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        Gif().EGifGCBToExtension(&gcb, ext);
        if (Gif().EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_ERROR) Fail("graphic control");
    }
    // GIF colour maps hold a power of two entries, at least 2; a palette of 5 colours gets a map
    // of 8, the last three black.
    int size = 2;
    while (size < static_cast<int>(image.palette.size())) size *= 2;
    std::vector<GifColorType> colors(static_cast<size_t>(size), GifColorType{0, 0, 0});
    for (size_t i = 0; i < image.palette.size(); ++i)
        colors[i] = {image.palette[i].r, image.palette[i].g, image.palette[i].b};
    ColorMapObject* map = Gif().GifMakeMapObject(size, colors.data());
    if (!map) Fail("palette");
    const int rc = Gif().EGifPutImageDesc(gif_, left, top, image.width, image.height, false, map);
    Gif().GifFreeMapObject(map);
    if (rc == GIF_ERROR) Fail("frame");
    // Rows are copied out of the row-major index buffer into a separate line, one per EGifPutLine
    // call, since that call takes a non-const pointer.
    std::vector<GifPixelType> line(static_cast<size_t>(image.width));
    for (int y = 0; y < image.height; ++y) {
        std::memcpy(line.data(), &image.indexes[static_cast<size_t>(y) * image.width], line.size());
        if (Gif().EGifPutLine(gif_, line.data(), image.width) == GIF_ERROR) Fail("pixels");
    }
}

// Closing writes the end of the file and sets gif_ to null so the destructor does not close it
// again; out_ is moved out, so Finish is meant to be called once.
std::vector<uint8_t> GifWriter::Finish() {
    int err = 0;
    const int rc = Gif().EGifCloseFile(gif_, &err);
    gif_ = nullptr;
    if (rc == GIF_ERROR) throw Error(std::string("Cannot encode the GIF picture: ") + Gif().GifErrorString(err));
    return std::move(out_);
}

std::vector<uint8_t> EncodeGif(const Bitmap& pic, const GifWriteParams& params) {
    if (pic.empty()) throw Error("Cannot write an empty picture as GIF.");
    GifWriter writer(pic.Width, pic.Height);
    IndexedImage q;
    GifControl control;
    const PaletteColor key = ToPaletteColor(params.color);
    if (params.depth == Depth::Mono) {
        q = QuantizeBlackWhite(pic);
        if (params.transparent) {
            // Two colours leave no room for a colour of its own: the nearer of black and white is see-through.
            control.transparent = true;
            // With key light grey, white is nearer, so every white pixel becomes see-through.
            control.transparent_index = NearestPaletteIndex(q.palette, Bgr{key.b, key.g, key.r});
        }
    } else {
        const int colors = params.depth == Depth::Colors16 ? 16 : 256;
        if (params.transparent) {
            // The transparent colour gets its own palette entry, and only pixels of exactly that colour use
            // it: a near colour must not turn see-through.
            q = Quantize(pic, colors, 1.0f, std::span<const PaletteColor>(&key, 1));
            const auto it = std::find(q.palette.begin(), q.palette.end(), key);
            if (it == q.palette.end()) throw Error("Cannot give the transparent colour a palette entry.");
            const uint8_t tindex = static_cast<uint8_t>(it - q.palette.begin());
            // Pixels exactly the key are forced to its entry; pixels that are not the key but were
            // quantised to that entry are looked up again with NearestPaletteIndex, given tindex
            // as well, so they are moved off it.
            for (int y = 0; y < pic.Height; ++y) {
                const Bgr* row = pic.Pixels[static_cast<size_t>(y)];
                for (int x = 0; x < pic.Width; ++x) {
                    uint8_t& v = q.indexes[static_cast<size_t>(y) * pic.Width + x];
                    const bool is_key = row[x].r == key.r && row[x].g == key.g && row[x].b == key.b;
                    if (is_key)
                        v = tindex;
                    else if (v == tindex)
                        v = NearestPaletteIndex(q.palette, row[x], tindex);
                }
            }
            control.transparent = true;
            control.transparent_index = tindex;
        } else {
            q = Quantize(pic, colors);
        }
    }
    // Without transparency no graphic control block is written at all.
    writer.PutFrame(q, 0, 0, params.transparent ? &control : nullptr);
    return writer.Finish();
}

}  // namespace lumetra::codecs
