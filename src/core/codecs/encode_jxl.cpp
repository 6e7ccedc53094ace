// JPEG XL output through libjxl: lossy at a Butteraugli distance or lossless, 8-bit RGB with optional
// alpha, the ICC profile in the codestream and EXIF and XMP in boxes of the container.

#include <jxl/encode.h>
#include <jxl/thread_parallel_runner.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "core/base/error.h"
#include "core/base/lazy_library.h"
#include "core/codecs/alpha_rows_internal.h"
#include "core/codecs/encode.h"

namespace {

// Opened on first use: linked, libjxl and Highway (whose start-up measures the timer for milliseconds) would
// be loaded by every run of every program.
#define LUMETRA_JXL_FUNCTIONS(X) \
    X(JxlColorEncodingSetToSRGB) \
    X(JxlEncoderAddBox) \
    X(JxlEncoderAddImageFrame) \
    X(JxlEncoderCloseBoxes) \
    X(JxlEncoderCloseInput) \
    X(JxlEncoderCreate) \
    X(JxlEncoderDestroy) \
    X(JxlEncoderFrameSettingsCreate) \
    X(JxlEncoderFrameSettingsSetOption) \
    X(JxlEncoderInitBasicInfo) \
    X(JxlEncoderProcessOutput) \
    X(JxlEncoderSetBasicInfo) \
    X(JxlEncoderSetColorEncoding) \
    X(JxlEncoderSetFrameDistance) \
    X(JxlEncoderSetFrameLossless) \
    X(JxlEncoderSetICCProfile) \
    X(JxlEncoderSetParallelRunner) \
    X(JxlEncoderUseBoxes)
LUMETRA_LAZY_LIBRARY(JxlLibrary, LUMETRA_SONAME_JXL, "the JPEG XL encoder (libjxl)", LUMETRA_JXL_FUNCTIONS);
const JxlLibrary& Jxl() { return JxlLibrary::Get(); }

struct DestroyEncoder {
    void operator()(JxlEncoder* enc) const { Jxl().JxlEncoderDestroy(enc); }
};

}  // namespace

namespace lumetra::codecs {

namespace {

#define LUMETRA_JXL_THREADS_FUNCTIONS(X) \
    X(JxlThreadParallelRunnerCreate) X(JxlThreadParallelRunnerDestroy) X(JxlThreadParallelRunner)
LUMETRA_LAZY_LIBRARY(JxlThreadsLibrary, LUMETRA_SONAME_JXL_THREADS, "the JPEG XL thread pool (libjxl_threads)",
                     LUMETRA_JXL_THREADS_FUNCTIONS);

// The library's own thread pool, given `threads` workers. Null when one thread is asked for, or when the
// pool cannot be had: the picture is then encoded on the calling thread, to the same bytes.
std::unique_ptr<void, void (*)(void*)> ThreadPool(int threads) {
    std::unique_ptr<void, void (*)(void*)> none(nullptr, [](void*) {});
    if (threads <= 1) return none;
    try {
        const JxlThreadsLibrary& lib = JxlThreadsLibrary::Get();
        void* pool = lib.JxlThreadParallelRunnerCreate(nullptr, static_cast<size_t>(threads));
        if (!pool) return none;
        return {pool, lib.JxlThreadParallelRunnerDestroy};
    } catch (const Error&) {
        return none;
    }
}

[[noreturn]] void Fail(const char* what) {
    throw Error(std::string("Cannot encode the JPEG XL picture: ") + what + ".");
}

void Check(JxlEncoderStatus s, const char* what) {
    if (s != JXL_ENC_SUCCESS) Fail(what);
}

}  // namespace

double JxlDistanceForQuality(int quality) {
    // The curve the library's own tools use: linear from 0.1 at 100 to 6.4 at 30, then steeper.
    const double q = std::clamp(quality, 1, 100);
    if (q >= 30) return 0.1 + (100 - q) * 0.09;
    return 53.0 / 3000.0 * q * q - 23.0 / 20.0 * q + 25.0;
}

std::vector<uint8_t> EncodeJxl(const Bitmap& pic, const JxlWriteParams& params) {
    if (pic.empty()) throw Error("Cannot write an empty picture as JPEG XL.");
    const size_t count = static_cast<size_t>(pic.Width) * static_cast<size_t>(pic.Height);
    const std::vector<uint8_t>* alpha = detail::AlphaToWrite(pic, params.alpha, "JPEG XL");

    const JxlLibrary& jxl = Jxl();
    // Made before the encoder, so it outlives the encoder that calls into it.
    const auto pool = ThreadPool(params.threads);
    const std::unique_ptr<JxlEncoder, DestroyEncoder> enc(jxl.JxlEncoderCreate(nullptr));
    if (!enc) Fail("out of memory");
    if (pool)
        Check(jxl.JxlEncoderSetParallelRunner(enc.get(), JxlThreadsLibrary::Get().JxlThreadParallelRunner, pool.get()),
              "cannot start the thread pool");
    const WebMetadata& meta = params.metadata;
    const bool boxes = !meta.exif.empty() || !meta.xmp.empty();
    if (boxes) Check(jxl.JxlEncoderUseBoxes(enc.get()), "cannot store metadata");

    JxlBasicInfo info;
    jxl.JxlEncoderInitBasicInfo(&info);
    info.xsize = static_cast<uint32_t>(pic.Width);
    info.ysize = static_cast<uint32_t>(pic.Height);
    info.bits_per_sample = 8;
    info.num_color_channels = 3;
    // Lossless keeps the samples as given; lossy works in the library's perceptual space.
    info.uses_original_profile = params.lossless ? JXL_TRUE : JXL_FALSE;
    if (alpha) {
        info.alpha_bits = 8;
        info.num_extra_channels = 1;
    }
    Check(jxl.JxlEncoderSetBasicInfo(enc.get(), &info), "the picture's size is not supported");
    if (!meta.icc.empty()) {
        Check(jxl.JxlEncoderSetICCProfile(enc.get(), meta.icc.data(), meta.icc.size()), "the colour profile is not usable");
    } else {
        JxlColorEncoding srgb;
        jxl.JxlColorEncodingSetToSRGB(&srgb, JXL_FALSE);
        Check(jxl.JxlEncoderSetColorEncoding(enc.get(), &srgb), "cannot set the colour space");
    }

    JxlEncoderFrameSettings* frame = jxl.JxlEncoderFrameSettingsCreate(enc.get(), nullptr);
    if (!frame) Fail("out of memory");
    Check(jxl.JxlEncoderFrameSettingsSetOption(frame, JXL_ENC_FRAME_SETTING_EFFORT, std::clamp(params.effort, 1, 9)),
          "invalid effort");
    if (params.lossless) {
        Check(jxl.JxlEncoderSetFrameLossless(frame, JXL_TRUE), "cannot encode losslessly");
    } else {
        Check(jxl.JxlEncoderSetFrameDistance(frame, static_cast<float>(JxlDistanceForQuality(params.quality))),
              "invalid quality");
    }

    if (!meta.exif.empty()) {
        // The Exif box starts with the offset of the TIFF header within it.
        std::vector<uint8_t> box(4, 0);
        box.insert(box.end(), meta.exif.begin(), meta.exif.end());
        Check(jxl.JxlEncoderAddBox(enc.get(), "Exif", box.data(), box.size(), JXL_FALSE), "cannot store the EXIF data");
    }
    if (!meta.xmp.empty())
        Check(jxl.JxlEncoderAddBox(enc.get(), "xml ", reinterpret_cast<const uint8_t*>(meta.xmp.data()), meta.xmp.size(),
                               JXL_FALSE),
              "cannot store the XMP data");
    if (boxes) jxl.JxlEncoderCloseBoxes(enc.get());

    const std::vector<uint8_t> pixels = detail::PackedRows(pic, alpha, detail::ChannelOrder::kRgb);
    const JxlPixelFormat format{alpha ? 4u : 3u, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    Check(jxl.JxlEncoderAddImageFrame(frame, &format, pixels.data(), pixels.size()), "the encoder refused the picture");
    jxl.JxlEncoderCloseInput(enc.get());

    std::vector<uint8_t> out(std::max<size_t>(count / 4, 65536));
    uint8_t* next = out.data();
    size_t avail = out.size();
    for (;;) {
        const JxlEncoderStatus s = jxl.JxlEncoderProcessOutput(enc.get(), &next, &avail);
        if (s == JXL_ENC_SUCCESS) break;
        if (s != JXL_ENC_NEED_MORE_OUTPUT) Fail("the encoder failed");
        const size_t used = static_cast<size_t>(next - out.data());
        out.resize(out.size() * 2);
        next = out.data() + used;
        avail = out.size() - used;
    }
    out.resize(static_cast<size_t>(next - out.data()));
    return out;
}

}  // namespace lumetra::codecs
