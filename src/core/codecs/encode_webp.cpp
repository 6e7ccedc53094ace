// WebP output through libwebp: lossy or lossless pictures, animations, and the metadata chunks (ICC
// profile, EXIF, XMP) added by the mux library around the encoded bitstream.

#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <memory>
#include <string>

#include "core/base/error.h"
#include "core/base/lazy_library.h"
#include "core/codecs/alpha_rows_internal.h"
#include "core/codecs/encode.h"

namespace lumetra::codecs {

namespace {

// libwebpmux with the libwebp it brings, opened the first time a WebP file is written
// (core/base/lazy_library.h). The header's inline helpers call the versioned entry points listed here.
#define LUMETRA_WEBP_ENCODE_FUNCTIONS(X)  \
    X(WebPConfigInitInternal)             \
    X(WebPValidateConfig)                 \
    X(WebPPictureInitInternal)            \
    X(WebPPictureFree)                    \
    X(WebPPictureImportBGR)               \
    X(WebPPictureImportBGRA)              \
    X(WebPMemoryWriterInit)               \
    X(WebPMemoryWriterClear)              \
    X(WebPMemoryWrite)                    \
    X(WebPEncode)                         \
    X(WebPFree)                           \
    X(WebPMuxCreateInternal)              \
    X(WebPMuxDelete)                      \
    X(WebPMuxSetChunk)                    \
    X(WebPMuxAssemble)                    \
    X(WebPAnimEncoderOptionsInitInternal) \
    X(WebPAnimEncoderNewInternal)         \
    X(WebPAnimEncoderAdd)                 \
    X(WebPAnimEncoderGetError)            \
    X(WebPAnimEncoderAssemble)            \
    X(WebPAnimEncoderDelete)
// The calls in this file reach libwebp only through Webp(), by the names in the list above, so
// calling another libwebp function means adding it to that list first.
LUMETRA_LAZY_LIBRARY(WebpEncodeLibrary, LUMETRA_SONAME_WEBPMUX, "the WebP encoder (libwebp)",
                     LUMETRA_WEBP_ENCODE_FUNCTIONS);

// Every libwebp call below fetches the library through this accessor, so the first WebP write is
// the point where the library is opened.
const WebpEncodeLibrary& Webp() { return WebpEncodeLibrary::Get(); }

// WebPDataClear() of the header, freeing through the opened library.
void ClearData(WebPData* data) {
    // The buffer was allocated inside the opened libwebp, so it is released with that library's
    // own WebPFree. WebPDataInit then resets the pointer to null and the size to zero.
    Webp().WebPFree(const_cast<uint8_t*>(data->bytes));
    WebPDataInit(data);
}

// CheckSize refuses anything wider or taller than this before any encoder state is created.
constexpr int kMaxSide = WEBP_MAX_DIMENSION;  // 16383
// libwebp's lossless "quality" is how hard it tries, not fidelity; this is its own default.
constexpr float kLosslessEffortQuality = 75.0f;

// Owns one WebPPicture. The constructor initialises it against the header's ABI version and throws
// on a mismatch. The destructor releases whatever Import and the encoder allocated inside it,
// whether the encode succeeds or throws.
struct PictureGuard {
    WebPPicture pic;
    PictureGuard() {
        if (!Webp().WebPPictureInitInternal(&pic, WEBP_ENCODER_ABI_VERSION))
            throw Error("Cannot set up the WebP encoder (library version mismatch).");
    }
    ~PictureGuard() { Webp().WebPPictureFree(&pic); }
};

// Lets unique_ptr free a mux through the opened library, so WithMetadata releases it even when a
// SetChunk call throws.
struct MuxDeleter {
    void operator()(WebPMux* m) const { Webp().WebPMuxDelete(m); }
};
using MuxPtr = std::unique_ptr<WebPMux, MuxDeleter>;

// For example, 20000 x 100 fails because 20000 > 16383, while 16383 x 16383 passes.
void CheckSize(const Bitmap& pic) {
    if (pic.empty()) throw Error("Cannot write an empty picture as WebP.");
    if (pic.Width > kMaxSide || pic.Height > kMaxSide)
        throw Error("The picture is too large for WebP (" + std::to_string(pic.Width) + " x " +
                    std::to_string(pic.Height) + " pixels; at most " + std::to_string(kMaxSide) + " on a side).");
}

// Starts from libwebp's default preset at quality 75 and then overrides it. Lossless output gets
// the fixed effort quality, and lossy output gets the caller's quality clamped to 1–100, so 150
// becomes 100 and 0 becomes 1. Effort is clamped to libwebp's method range 0–6. WebPValidateConfig
// catches any combination the library still refuses.
WebPConfig MakeConfig(const WebpWriteParams& params) {
    WebPConfig config;
    if (!Webp().WebPConfigInitInternal(&config, WEBP_PRESET_DEFAULT, 75.f, WEBP_ENCODER_ABI_VERSION))
        throw Error("Cannot set up the WebP encoder (library version mismatch).");
    config.lossless = params.lossless ? 1 : 0;
    config.quality = params.lossless ? kLosslessEffortQuality : static_cast<float>(std::clamp(params.quality, 1, 100));
    config.method = std::clamp(params.effort, 0, 6);
    if (!Webp().WebPValidateConfig(&config)) throw Error("Cannot set up the WebP encoder: invalid settings.");
    return config;
}

// Fills `pic` with the picture: BGR straight from the rows, or BGRA when it has transparency.
// Lossless and animated pictures are encoded from ARGB; lossy ones from YUV, converted here in one pass.
void Import(WebPPicture& pic, const Bitmap& src, const std::vector<uint8_t>* alpha, bool argb) {
    pic.width = src.Width;
    pic.height = src.Height;
    // Set before the import, because use_argb decides whether the import fills the ARGB buffer or
    // converts straight to YUV.
    pic.use_argb = argb ? 1 : 0;
    int ok;
    // A non-null result is the alpha plane to write. The rows are then repacked into a tightly
    // packed BGRA buffer with stride Width * 4, which the import copies before the temporary is
    // destroyed. Without alpha, the bitmap's own rows are imported directly with its stride
    // RowInc.
    if (const std::vector<uint8_t>* written = detail::AlphaToWrite(src, alpha, "WebP")) {
        const std::vector<uint8_t> bgra = detail::PackedRows(src, written, detail::ChannelOrder::kBgr);
        ok = Webp().WebPPictureImportBGRA(&pic, bgra.data(), src.Width * 4);
    } else {
        ok = Webp().WebPPictureImportBGR(&pic, src.row(0), src.RowInc);
    }
    if (!ok) throw Error("Cannot encode the WebP picture: out of memory.");
}

// Both out-of-memory codes share one text, and every other code falls to the generic text.
const char* EncodeErrorText(WebPEncodingError e) {
    switch (e) {
        case VP8_ENC_ERROR_OUT_OF_MEMORY:
        case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY: return "out of memory";
        case VP8_ENC_ERROR_BAD_DIMENSION: return "the picture's size is not supported";
        case VP8_ENC_ERROR_FILE_TOO_BIG: return "the file would be larger than 4 GB";
        default: return "the encoder failed";
    }
}

// An empty block is skipped, so a photo without XMP, for example, gets no empty XMP chunk.
// copy_data 1 makes the mux keep its own copy of the bytes.
void SetChunk(WebPMux* mux, const char* fourcc, const uint8_t* data, size_t size) {
    if (size == 0) return;
    const WebPData chunk{data, size};
    if (Webp().WebPMuxSetChunk(mux, fourcc, &chunk, 1) != WEBP_MUX_OK)
        throw Error(std::string("Cannot write the WebP file's ") + fourcc + " data.");
}

// The file: the encoded data (a still picture or an animation, as a complete WebP file) with the metadata.
std::vector<uint8_t> WithMetadata(const uint8_t* data, size_t size, const WebMetadata& meta) {
    // With no metadata at all, the encoder's output is returned byte for byte, without building a
    // mux.
    if (meta.exif.empty() && meta.xmp.empty() && meta.icc.empty()) return {data, data + size};
    const WebPData in{data, size};
    // copy_data 0 means the mux refers to `data` without copying it. Both callers therefore free
    // their buffer only after this function has returned.
    MuxPtr mux(Webp().WebPMuxCreateInternal(&in, 0, WEBP_MUX_ABI_VERSION));
    if (!mux) throw Error("Cannot add metadata to the WebP file.");
    SetChunk(mux.get(), "ICCP", meta.icc.data(), meta.icc.size());
    SetChunk(mux.get(), "EXIF", meta.exif.data(), meta.exif.size());
    // The XMP chunk's fourcc is four characters, ending in a space.
    SetChunk(mux.get(), "XMP ", reinterpret_cast<const uint8_t*>(meta.xmp.data()), meta.xmp.size());
    WebPData out;
    WebPDataInit(&out);
    if (Webp().WebPMuxAssemble(mux.get(), &out) != WEBP_MUX_OK) throw Error("Cannot assemble the WebP file.");
    // The assembled file is copied into a vector, and the library's buffer is then freed through
    // ClearData.
    std::vector<uint8_t> bytes(out.bytes, out.bytes + out.size);
    ClearData(&out);
    return bytes;
}

}  // namespace

// The order is fixed: the size check and config come before any libwebp picture exists, then the
// import, then the encode into an in-memory writer.
std::vector<uint8_t> EncodeWebp(const Bitmap& src, const WebpWriteParams& params) {
    CheckSize(src);
    WebPConfig config = MakeConfig(params);
    PictureGuard guard;
    Import(guard.pic, src, params.alpha, params.lossless);
    WebPMemoryWriter writer;
    Webp().WebPMemoryWriterInit(&writer);
    // The encoder passes each piece of output to WebPMemoryWrite, which appends it to `writer`,
    // found through custom_ptr.
    guard.pic.writer = Webp().WebPMemoryWrite;
    guard.pic.custom_ptr = &writer;
    const int ok = Webp().WebPEncode(&config, &guard.pic);
    // Frees the writer's buffer on every exit after the encode: the throw below, and the return
    // once WithMetadata has copied from writer.mem.
    struct WriterGuard {
        WebPMemoryWriter* w;
        ~WriterGuard() { Webp().WebPMemoryWriterClear(w); }
    } writer_guard{&writer};
    // WebPEncode leaves the reason for a failure in error_code.
    if (!ok) throw Error(std::string("Cannot encode the WebP picture: ") + EncodeErrorText(guard.pic.error_code) + ".");
    return WithMetadata(writer.mem, writer.size, params.metadata);
}

// Every frame must have the first frame's size and is encoded with the same config. Start times
// accumulate from 0.
std::vector<uint8_t> EncodeWebpAnimation(const std::vector<WebpFrame>& frames, const WebpWriteParams& params) {
    if (frames.empty()) throw Error("Cannot write a WebP animation without frames.");
    const Bitmap& first = frames.front().picture;
    CheckSize(first);
    WebPConfig config = MakeConfig(params);
    WebPAnimEncoderOptions options;
    if (!Webp().WebPAnimEncoderOptionsInitInternal(&options, WEBP_MUX_ABI_VERSION))
        throw Error("Cannot set up the WebP encoder (library version mismatch).");
    // loop_count 0 repeats the animation forever, and the background colour is opaque white.
    options.anim_params.loop_count = 0;
    options.anim_params.bgcolor = 0xFFFFFFFF;
    struct EncoderDeleter {
        void operator()(WebPAnimEncoder* e) const { Webp().WebPAnimEncoderDelete(e); }
    };
    std::unique_ptr<WebPAnimEncoder, EncoderDeleter> enc(
        Webp().WebPAnimEncoderNewInternal(first.Width, first.Height, &options, WEBP_MUX_ABI_VERSION));
    if (!enc) throw Error("Cannot encode the WebP animation: out of memory.");
    int timestamp = 0;
    for (const WebpFrame& frame : frames) {
        if (frame.picture.Width != first.Width || frame.picture.Height != first.Height)
            throw Error("Cannot encode the WebP animation: its frames differ in size.");
        PictureGuard guard;
        // Frames are imported without an alpha override and always in ARGB.
        Import(guard.pic, frame.picture, nullptr, true);
        if (!Webp().WebPAnimEncoderAdd(enc.get(), &guard.pic, timestamp, &config))
            throw Error(std::string("Cannot encode the WebP animation: ") + Webp().WebPAnimEncoderGetError(enc.get()));
        // Each frame lasts at least 10 ms. With delays 100, 0 and 40, the frames start at 0, 100
        // and 110, and the closing call receives 150.
        timestamp += std::max(frame.delay_ms, 10);
    }
    // The null frame ends the animation, and its timestamp fixes how long the last frame lasts.
    if (!Webp().WebPAnimEncoderAdd(enc.get(), nullptr, timestamp, nullptr))
        throw Error(std::string("Cannot encode the WebP animation: ") + Webp().WebPAnimEncoderGetError(enc.get()));
    WebPData data;
    WebPDataInit(&data);
    if (!Webp().WebPAnimEncoderAssemble(enc.get(), &data))
        throw Error(std::string("Cannot encode the WebP animation: ") + Webp().WebPAnimEncoderGetError(enc.get()));
    // Created only after a successful assemble, so it frees `data` after WithMetadata has copied
    // or muxed the bytes.
    struct DataGuard {
        WebPData* d;
        ~DataGuard() { ClearData(d); }
    } data_guard{&data};
    return WithMetadata(data.bytes, data.size, params.metadata);
}

}  // namespace lumetra::codecs
