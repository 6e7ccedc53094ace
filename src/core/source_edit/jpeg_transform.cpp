/*
 * Rotates and mirrors JPEG files. It works losslessly through libjpeg-turbo's transform when the
 * picture's edge blocks allow it. Otherwise it decodes to pixels and re-encodes with the source's
 * colour space, sampling, coding mode, density, markers and an estimated quality. Each libjpeg
 * call sits in a small setjmp function that returns false on error, and the caller turns the saved
 * message into an Error through Fail. ReadJpegHeader's JpegHeader drives the lossless check;
 * DecodeJpegReduced and EncodeJpeg serve previews with the same error handling.
 */
#include "core/source_edit/jpeg_transform.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

// clang-format off
#include <jpeglib.h>
#include <turbojpeg.h>
// clang-format on

#include "core/base/error.h"

namespace lumetra::source_edit {

namespace {

// libjpeg reports fatal errors through a callback that must not return. Unwinding C++ exceptions through the
// library's C frames is not safe, so every libjpeg call runs inside a small function that owns a setjmp and
// holds no C++ object of its own; the error text is kept for the Error thrown afterwards.
struct ErrorManager {
    // pub must come first: libjpeg passes back a pointer to it, and OnJpegError casts that pointer
    // to the whole ErrorManager.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    // Filled by format_message just before the jump and empty until then, so Fail can tell whether
    // libjpeg supplied text.
    char message[JMSG_LENGTH_MAX];
};

// Formats libjpeg's message into the manager, then jumps to the setjmp of the wrapper that made
// the failing call; it never returns.
extern "C" void OnJpegError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings (corrupt data, premature end) are counted by libjpeg in num_warnings; nothing is printed.
extern "C" void OnJpegMessage(j_common_ptr, int) {}

// Must run before jpeg_create_*, since libjpeg requires cinfo.err to be set before the struct is
// created.
void InitErrors(ErrorManager& err) {
    jpeg_std_error(&err.pub);
    err.pub.error_exit = OnJpegError;
    err.pub.emit_message = OnJpegMessage;
    err.message[0] = '\0';
}

struct Decoder {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    // Set only after jpeg_create_decompress has run, so the destructor never destroys a struct
    // whose creation was cut short by the jump.
    bool created = false;
    Decoder() {
        InitErrors(err);
        cinfo.err = &err.pub;
    }
    ~Decoder() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
};

struct Encoder {
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    // Allocated and grown by libjpeg through jpeg_mem_dest; the destructor frees it even when
    // encoding fails midway.
    unsigned char* out = nullptr;
    unsigned long out_size = 0;
    bool created = false;
    Encoder() {
        InitErrors(err);
        cinfo.err = &err.pub;
    }
    ~Encoder() {
        if (created) jpeg_destroy_compress(&cinfo);
        std::free(out);
    }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
};

// Builds the text from the caller's phrase plus libjpeg's message, when there is one, and ends it
// with a full stop.
[[noreturn]] void Fail(const char* what, const ErrorManager& err) {
    std::string text = what;
    if (err.message[0]) text += std::string(": ") + err.message;
    throw Error(text + ".");
}

// Header, saved markers and the output colour space chosen for a full decode.
bool StartRead(Decoder& d, const uint8_t* data, std::size_t size, bool save_markers) {
    // The jump from OnJpegError lands here with a nonzero value; whatever was created stays owned
    // by the Decoder and is freed on destruction.
    if (setjmp(d.err.jump)) return false;
    jpeg_create_decompress(&d.cinfo);
    d.created = true;
    jpeg_mem_src(&d.cinfo, data, static_cast<unsigned long>(size));
    if (save_markers) {
        // Comments and all sixteen APPn markers are saved up to 0xFFFF bytes, so the re-encode can
        // copy metadata such as EXIF and ICC profiles whole.
        jpeg_save_markers(&d.cinfo, JPEG_COM, 0xFFFF);
        for (int m = 0; m < 16; ++m) jpeg_save_markers(&d.cinfo, JPEG_APP0 + m, 0xFFFF);
    }
    // TRUE requires an image, so a tables-only stream is an error rather than a header without a
    // size.
    jpeg_read_header(&d.cinfo, TRUE);
    return true;
}

bool ReadPixels(Decoder& d, uint8_t* buf, std::ptrdiff_t stride) {
    if (setjmp(d.err.jump)) return false;
    jpeg_start_decompress(&d.cinfo);
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        // Each scanline goes straight into the caller's buffer at output_scanline × stride.
        JSAMPROW row = buf + static_cast<std::ptrdiff_t>(d.cinfo.output_scanline) * stride;
        jpeg_read_scanlines(&d.cinfo, &row, 1);
    }
    // No jpeg_finish_decompress: it frees the image pool, which holds the component table and the saved
    // markers that the encoder still copies. Destroying the decoder releases everything.
    return true;
}

// Needed after out_color_space or the scale changes, so output_width and output_height reflect the
// new settings.
bool CalcOutput(Decoder& d) {
    if (setjmp(d.err.jump)) return false;
    jpeg_calc_output_dimensions(&d.cinfo);
    return true;
}

// The JPEG standard's example tables (Annex K), natural order, which libjpeg scales by quality.
constexpr uint16_t kStdLuminance[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,  14, 13, 16, 24, 40,  57,
    69, 56, 14, 17, 22,  29,  51,  87,  80, 62, 18, 22, 37,  56,  68,  109, 103, 77, 24, 35, 55,  64,
    81, 104, 113, 92, 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95,  98,  112, 100, 103, 99};
constexpr uint16_t kStdChrominance[64] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// jpeg_quality_scaling and jpeg_add_quant_table with force_baseline, as libjpeg computes them.
int64_t ScaledError(const uint16_t* actual, const uint16_t* standard, int quality) {
    // This is libjpeg's quality curve. Quality 75 gives scale 50, so a standard value of 16
    // becomes (16 × 50 + 50) / 100 = 8; quality 25 gives scale 200.
    const long scale = quality < 50 ? 5000L / quality : 200L - quality * 2L;
    int64_t error = 0;
    for (int i = 0; i < 64; ++i) {
        long v = (standard[i] * scale + 50L) / 100L;
        // The clamp to 1..255 is force_baseline's limit.
        v = std::clamp(v, 1L, 255L);
        // Sum of absolute differences over all 64 entries; 0 means the file's table equals the
        // standard table at this quality.
        error += std::abs(static_cast<long>(actual[i]) - v);
    }
    return error;
}

// Tries every quality from 1 to 100 and keeps the one whose scaled standard tables lie closest to
// the file's tables. Returns 0 when the first component has no usable table.
int QualityFromTables(const jpeg_decompress_struct& cinfo) {
    const JQUANT_TBL* luminance = nullptr;
    const JQUANT_TBL* chrominance = nullptr;
    // The first component's table is compared with luminance and the second's with chrominance;
    // table numbers outside the array are ignored.
    if (cinfo.num_components >= 1) {
        const int n = cinfo.comp_info[0].quant_tbl_no;
        if (n >= 0 && n < NUM_QUANT_TBLS) luminance = cinfo.quant_tbl_ptrs[n];
    }
    if (cinfo.num_components >= 2) {
        const int n = cinfo.comp_info[1].quant_tbl_no;
        if (n >= 0 && n < NUM_QUANT_TBLS) chrominance = cinfo.quant_tbl_ptrs[n];
    }
    if (!luminance) return 0;
    int best = 0;
    int64_t best_error = std::numeric_limits<int64_t>::max();
    for (int q = 1; q <= 100; ++q) {
        int64_t e = ScaledError(luminance->quantval, kStdLuminance, q);
        // When components share one table, it is matched against luminance only, not counted
        // twice.
        if (chrominance && chrominance != luminance) e += ScaledError(chrominance->quantval, kStdChrominance, q);
        // Ties go to the higher quality, so the estimate never lowers the picture's quality.
        if (e <= best_error) {
            best_error = e;
            best = q;
        }
    }
    return best;
}

JpegHeader HeaderOf(const jpeg_decompress_struct& cinfo) {
    JpegHeader h;
    h.width = static_cast<int>(cinfo.image_width);
    h.height = static_cast<int>(cinfo.image_height);
    h.components = cinfo.num_components;
    h.progressive = cinfo.progressive_mode != 0;
    // A single-component file is coded in non-interleaved 8 × 8 blocks whatever its sampling factors say.
    if (cinfo.num_components > 1) {
        // The MCU is the largest sampling factor times 8 pixels: 4:2:0 with factors 2 × 2 gives 16
        // × 16 blocks.
        h.mcu_width = cinfo.max_h_samp_factor * DCTSIZE;
        h.mcu_height = cinfo.max_v_samp_factor * DCTSIZE;
    }
    h.quality = QualityFromTables(cinfo);
    h.has_jfif = cinfo.saw_JFIF_marker != 0;
    h.density_unit = cinfo.density_unit;
    h.x_density = cinfo.X_density;
    h.y_density = cinfo.Y_density;
    return h;
}

// Bitmap's limits, checked in 64 bits before any pixel buffer is allocated.
void CheckSize(int width, int height) {
    if (width <= 0 || height <= 0 || width > Bitmap::kMaxSide || height > Bitmap::kMaxSide ||
        static_cast<int64_t>(width) * height > Bitmap::kMaxPixels)
        throw Error("The photo is too large to process: " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels.");
}

// Matches the marker code and an identifier at the start of its data; "JFIF\0" with length 5
// includes the terminating zero.
bool IsMarker(const jpeg_saved_marker_ptr m, int code, const char* id, std::size_t id_len) {
    return m->marker == code && m->data_length >= id_len && std::memcmp(m->data, id, id_len) == 0;
}

// The encoder half of the re-encode path: the source's colour space, sampling (swapped on quarter turns,
// so chroma keeps its resolution along the same picture axes), coding mode, density and markers.
bool WriteJpeg(Encoder& e, const jpeg_decompress_struct& src, const uint8_t* pixels, std::ptrdiff_t stride,
               int width, int height, int components, J_COLOR_SPACE in_space, int quality, bool quarter_turn) {
    if (setjmp(e.err.jump)) return false;
    jpeg_create_compress(&e.cinfo);
    e.created = true;
    jpeg_mem_dest(&e.cinfo, &e.out, &e.out_size);
    e.cinfo.image_width = static_cast<JDIMENSION>(width);
    e.cinfo.image_height = static_cast<JDIMENSION>(height);
    e.cinfo.input_components = components;
    e.cinfo.in_color_space = in_space;
    // jpeg_set_defaults reads in_color_space, so that field must be set first. The colour space
    // and quality calls after it then override the defaults.
    jpeg_set_defaults(&e.cinfo);
    // The output keeps the source's coded colour space, for example YCbCr for a colour photo
    // decoded to RGB.
    jpeg_set_colorspace(&e.cinfo, src.jpeg_color_space);
    jpeg_set_quality(&e.cinfo, quality, TRUE);
    // Sampling factors are copied only when the component counts agree; a component sampled 2 × 1
    // becomes 1 × 2 after a quarter turn.
    if (e.cinfo.num_components == src.num_components) {
        for (int c = 0; c < src.num_components; ++c) {
            const int h = src.comp_info[c].h_samp_factor, v = src.comp_info[c].v_samp_factor;
            e.cinfo.comp_info[c].h_samp_factor = quarter_turn ? v : h;
            e.cinfo.comp_info[c].v_samp_factor = quarter_turn ? h : v;
        }
    }
    e.cinfo.arith_code = src.arith_code;
    // A progressive source gets libjpeg's simple progression script, not the source's own scans.
    if (src.progressive_mode) jpeg_simple_progression(&e.cinfo);
    // A JFIF header is written only when the source had one; its densities are swapped on quarter
    // turns so the pixel aspect follows the picture.
    e.cinfo.write_JFIF_header = e.cinfo.write_JFIF_header && src.saw_JFIF_marker;
    if (src.saw_JFIF_marker) {
        e.cinfo.JFIF_major_version = src.JFIF_major_version;
        e.cinfo.JFIF_minor_version = src.JFIF_minor_version;
        e.cinfo.density_unit = src.density_unit;
        e.cinfo.X_density = quarter_turn ? src.Y_density : src.X_density;
        e.cinfo.Y_density = quarter_turn ? src.X_density : src.Y_density;
    }
    // Markers can be written only after jpeg_start_compress and before the first scanline.
    jpeg_start_compress(&e.cinfo, TRUE);
    for (jpeg_saved_marker_ptr m = src.marker_list; m; m = m->next) {
        // The encoder writes its own JFIF and Adobe headers; copying the source's too would double them.
        if (e.cinfo.write_JFIF_header && IsMarker(m, JPEG_APP0, "JFIF\0", 5)) continue;
        if (e.cinfo.write_Adobe_marker && IsMarker(m, JPEG_APP0 + 14, "Adobe", 5)) continue;
        jpeg_write_marker(&e.cinfo, m->marker, m->data, m->data_length);
    }
    while (e.cinfo.next_scanline < e.cinfo.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(e.cinfo.next_scanline) * stride;
        jpeg_write_scanlines(&e.cinfo, &row, 1);
    }
    // Flushes the last bytes into e.out; only then is out_size complete.
    jpeg_finish_compress(&e.cinfo);
    return true;
}

// Decodes the whole picture, applies the pixel operation and encodes again. The decoder must
// outlive WriteJpeg, which reads its markers, sampling factors and density.
JpegTransformResult Reencode(std::span<const uint8_t> jpeg, PixelOp t) {
    Decoder d;
    if (!StartRead(d, jpeg.data(), jpeg.size(), true)) Fail("The JPEG file cannot be read", d.err);
    const JpegHeader header = HeaderOf(d.cinfo);
    CheckSize(header.width, header.height);

    J_COLOR_SPACE out_space;
    int components;
    // Colour files decode to RGB and CMYK or YCCK files to CMYK; jpeg_set_colorspace in WriteJpeg
    // maps them back to the source's coded space.
    switch (d.cinfo.jpeg_color_space) {
        case JCS_GRAYSCALE: out_space = JCS_GRAYSCALE; components = 1; break;
        case JCS_YCbCr:
        case JCS_RGB: out_space = JCS_RGB; components = 3; break;
        case JCS_CMYK:
        case JCS_YCCK: out_space = JCS_CMYK; components = 4; break;
        default: throw Error("The JPEG file uses a colour space that cannot be rewritten.");
    }
    d.cinfo.out_color_space = out_space;
    if (!CalcOutput(d)) Fail("The JPEG file cannot be read", d.err);
    // Sized from the header at 8 bits per component; the scale stays 1, so the output size equals
    // the image size.
    OwnedBitmap pixels(header.width, header.height, components * 8);
    if (!ReadPixels(d, pixels.data.data(), pixels.stride)) Fail("The JPEG file cannot be decoded", d.err);
    // Any libjpeg warning during decoding means corrupt or truncated data, so the file is refused.
    if (d.err.pub.num_warnings > 0)
        throw Error("The JPEG file is damaged; it is left unchanged rather than rewritten with missing parts.");

    OwnedBitmap turned = Apply(pixels.view(), t);
    // Releases the untransformed pixels before encoding, so only the turned buffer is held
    // alongside the encoder's output.
    pixels = OwnedBitmap();
    JpegTransformResult result;
    // An estimate of 0 means there was no table to compare, so quality 90 is used.
    result.quality = header.quality > 0 ? header.quality : 90;
    Encoder e;
    if (!WriteJpeg(e, d.cinfo, turned.data.data(), turned.stride, turned.width, turned.height, components, out_space,
                   result.quality, SwapsSides(t)))
        Fail("The JPEG file cannot be written", e.err);
    result.jpeg.assign(e.out, e.out + e.out_size);
    result.width = turned.width;
    result.height = turned.height;
    return result;
}

TJXOP TurboOp(PixelOp op) {
    switch (op) {
        case PixelOp::None: return TJXOP_NONE;
        case PixelOp::FlipHorizontal: return TJXOP_HFLIP;
        case PixelOp::FlipVertical: return TJXOP_VFLIP;
        case PixelOp::Transpose: return TJXOP_TRANSPOSE;
        case PixelOp::Transverse: return TJXOP_TRANSVERSE;
        case PixelOp::Rotate90: return TJXOP_ROT90;
        case PixelOp::Rotate180: return TJXOP_ROT180;
        case PixelOp::Rotate270: return TJXOP_ROT270;
    }
    // Reached only for a value outside the enumeration.
    return TJXOP_NONE;
}

// Empty when libjpeg-turbo refuses (its reason in `error`); the caller then takes the re-encode path, which
// reports real damage. `trim` drops the partial blocks at the edges the operation moves instead of refusing.
std::vector<uint8_t> LosslessTransform(std::span<const uint8_t> jpeg, const JpegHeader& header, PixelOp t, bool trim,
                                       std::string* error = nullptr) {
    tjhandle handle = tjInitTransform();
    if (!handle) return {};
    tjtransform xform{};
    xform.op = TurboOp(t);
    // TJXOPT_PERFECT makes libjpeg-turbo refuse when partial edge blocks would move; TJXOPT_TRIM
    // drops them instead. Progressive sources stay progressive.
    xform.options = (trim ? TJXOPT_TRIM : TJXOPT_PERFECT) | (header.progressive ? TJXOPT_PROGRESSIVE : 0);
    unsigned char* out = nullptr;
    unsigned long out_size = 0;
    std::vector<uint8_t> result;
    const int rc = tjTransform(handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), 1, &out, &out_size, &xform,
                               0);
    // A warning (tjGetErrorCode == TJERR_WARNING) means damaged data: not something to rewrite silently.
    if (rc == 0 && out && out_size > 0) result.assign(out, out + out_size);
    else if (error) *error = tjGetErrorStr2(handle);
    // The output buffer is freed on both paths, after its bytes have been copied.
    tjFree(out);
    tjDestroy(handle);
    return result;
}

}  // namespace

bool LooksLikeJpeg(std::span<const uint8_t> data) {
    // Checks only the start-of-image marker and the first byte of the next marker; everything else
    // is left to libjpeg.
    return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

JpegHeader ReadJpegHeader(std::span<const uint8_t> jpeg) {
    if (!LooksLikeJpeg(jpeg)) throw Error("The file is not a JPEG file.");
    Decoder d;
    // Header only: no markers are saved and no pixels are decoded.
    if (!StartRead(d, jpeg.data(), jpeg.size(), false)) Fail("The JPEG file cannot be read", d.err);
    return HeaderOf(d.cinfo);
}

int EstimateJpegQuality(std::span<const uint8_t> jpeg) { return ReadJpegHeader(jpeg).quality; }

bool CanTransformLosslessly(const JpegHeader& h, Transform t) { return CanTransformLosslessly(h, ToPixelOp(t)); }

bool CanTransformLosslessly(const JpegHeader& h, PixelOp op) {
    const bool right_edge_whole = h.width % h.mcu_width == 0;
    const bool bottom_edge_whole = h.height % h.mcu_height == 0;
    // An edge is whole when the side is a multiple of the MCU. A 1024 × 750 photo with 16 × 16
    // MCUs has a whole right edge (1024 = 64 × 16) but not a whole bottom edge (750 leaves 14). So
    // only None, Transpose, Rotate270 and FlipHorizontal pass for it.
    switch (op) {
        case PixelOp::None: case PixelOp::Transpose: return true;
        case PixelOp::Rotate90: case PixelOp::FlipVertical: return bottom_edge_whole;
        case PixelOp::Rotate270: case PixelOp::FlipHorizontal: return right_edge_whole;
        case PixelOp::Rotate180: case PixelOp::Transverse: return right_edge_whole && bottom_edge_whole;
    }
    return false;
}

JpegTransformResult TransformJpeg(std::span<const uint8_t> jpeg, Transform t) { return TransformJpeg(jpeg, ToPixelOp(t)); }

JpegTransformResult TransformJpeg(std::span<const uint8_t> jpeg, PixelOp t) {
    const JpegHeader header = ReadJpegHeader(jpeg);
    CheckSize(header.width, header.height);
    // libjpeg-turbo may still refuse; the empty result then falls through to Reencode, which
    // reports real damage as an Error.
    if (CanTransformLosslessly(header, t)) {
        std::vector<uint8_t> out = LosslessTransform(jpeg, header, t, false);
        if (!out.empty()) {
            JpegTransformResult result;
            result.jpeg = std::move(out);
            // A perfect transform keeps every pixel, so the header's sides, swapped on quarter
            // turns, give the new size.
            result.width = SwapsSides(t) ? header.height : header.width;
            result.height = SwapsSides(t) ? header.width : header.height;
            result.lossless = true;
            return result;
        }
    }
    return Reencode(jpeg, t);
}

JpegTransformResult TransformJpegTrimmed(std::span<const uint8_t> jpeg, PixelOp t) {
    const JpegHeader header = ReadJpegHeader(jpeg);
    CheckSize(header.width, header.height);
    std::string error;
    // Never falls back to re-encoding; a refusal becomes an Error carrying libjpeg-turbo's reason.
    std::vector<uint8_t> out = LosslessTransform(jpeg, header, t, true, &error);
    if (out.empty()) throw Error("The JPEG file cannot be turned without loss (" + error + ").");
    // The output's own header gives the size, since trimming may shrink a side.
    const JpegHeader turned = ReadJpegHeader(out);
    JpegTransformResult result;
    result.jpeg = std::move(out);
    result.width = turned.width;
    result.height = turned.height;
    result.lossless = true;
    return result;
}

// Decodes at 1/1, 1/2, 1/4 or 1/8 scale, choosing the largest reduction that keeps the shorter
// side at least min_side. For 4000 × 3000 with min_side 600, the halved side 1500 passes, then 750
// passes, then 375 fails, so denom is 4 and the output is 1000 × 750.
Bitmap DecodeJpegReduced(std::span<const uint8_t> jpeg, int min_side) {
    if (!LooksLikeJpeg(jpeg)) throw Error("The file is not a JPEG file.");
    Decoder d;
    if (!StartRead(d, jpeg.data(), jpeg.size(), false)) Fail("The JPEG file cannot be read", d.err);
    if (d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK)
        throw Error("CMYK JPEG files have no RGB preview.");
    CheckSize(static_cast<int>(d.cinfo.image_width), static_cast<int>(d.cinfo.image_height));
    // libjpeg-turbo's BGR extension, the same pixel order EncodeJpeg passes as TJPF_BGR for a
    // Bitmap.
    d.cinfo.out_color_space = JCS_EXT_BGR;
    const unsigned side = std::min(d.cinfo.image_width, d.cinfo.image_height);
    unsigned denom = 1;
    while (denom < 8 && side / (denom * 2) >= static_cast<unsigned>(std::max(min_side, 1))) denom *= 2;
    d.cinfo.scale_num = 1;
    d.cinfo.scale_denom = denom;
    if (!CalcOutput(d)) Fail("The JPEG file cannot be read", d.err);
    Bitmap bmp(static_cast<int>(d.cinfo.output_width), static_cast<int>(d.cinfo.output_height));
    // Rows go directly into the bitmap using its RowInc stride.
    if (!ReadPixels(d, bmp.Bits, bmp.RowInc)) Fail("The JPEG file cannot be decoded", d.err);
    return bmp;
}

std::vector<uint8_t> EncodeJpeg(const Bitmap& bmp, int quality) {
    if (bmp.empty()) throw Error("An empty picture cannot be written as JPEG.");
    tjhandle handle = tjInitCompress();
    if (!handle) throw Error("The JPEG encoder cannot be started.");
    unsigned char* out = nullptr;
    unsigned long out_size = 0;
    const int rc = tjCompress2(handle, bmp.Bits, bmp.Width, bmp.RowInc, bmp.Height, TJPF_BGR, &out, &out_size,
                               TJSAMP_420, std::clamp(quality, 1, 100), 0);
    std::vector<uint8_t> result;
    std::string message;
    if (rc == 0) result.assign(out, out + out_size);
    else message = tjGetErrorStr2(handle);
    tjFree(out);
    tjDestroy(handle);
    if (rc != 0) throw Error("The JPEG encoder failed: " + message + ".");
    return result;
}

}  // namespace lumetra::source_edit
