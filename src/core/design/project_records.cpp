/*
 * Converts the six layer settings records to and from fixed-size little-endian byte arrays. The
 * Put and Get helpers each write or read one value at a byte offset. A field-list template per
 * record names every member with its offset, and the Writer or Reader functor passed to it picks
 * the helper by the member's type. Encode fills a zeroed array and Decode fills a
 * value-initialised record. A macro then stamps out the public EncodeX and DecodeX pair for each
 * record from its kind, struct, size and field list.
 */
#include "core/design/project_records_internal.h"

#include <bit>
#include <type_traits>

namespace lumetra::design::wtl {

// The value is converted to unsigned before shifting so the shifts are well defined for negatives;
// byte i takes bits 8i to 8i+7, lowest first, so -2 (0xFFFFFFFE) is written FE FF FF FF.
void PutI32(std::span<uint8_t> b, size_t at, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(u >> (8 * i));
}

// Low byte first: 0x1234 is written 34 12.
void PutU16(std::span<uint8_t> b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void PutBool(std::span<uint8_t> b, size_t at, bool v) { b[at] = v ? 1 : 0; }

void PutF64(std::span<uint8_t> b, size_t at, double v) {
    const auto u = std::bit_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) b[at + i] = static_cast<uint8_t>(u >> (8 * i));
}

// Each byte is widened to uint32_t before shifting, so byte 3 shifted by 24 cannot overflow an
// int; converting back to int32_t restores negative values.
int32_t GetI32(std::span<const uint8_t> b, size_t at) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= uint32_t{b[at + i]} << (8 * i);
    return static_cast<int32_t>(u);
}

uint16_t GetU16(std::span<const uint8_t> b, size_t at) {
    // The bytes promote to int and the high one shifted by 8 is at most 0xFF00, so the sum fits
    // before narrowing.
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

bool GetBool(std::span<const uint8_t> b, size_t at) { return b[at] != 0; }

// The inverse of PutF64: eight bytes gathered lowest first into the bit pattern, then
// reinterpreted as a double.
double GetF64(std::span<const uint8_t> b, size_t at) {
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= uint64_t{b[at + i]} << (8 * i);
    return std::bit_cast<double>(u);
}

namespace {

// Each record's layout is written once, as a list of (offset, field); encoding and decoding walk the same
// list, so the two can never disagree. Offsets not named are padding.

template <class R, class F>
void TextFields(R& r, F&& f) {
    // R is deduced as const for encoding and non-const for decoding, so this one list drives both
    // directions. Each member's type picks the Writer or Reader overload. Gaps between offsets,
    // such as 9 to 11 after the bool at 8, are padding, and so are the bytes after the last field
    // up to kTextRecordSize.
    f(0, r.opacity);
    f(4, r.rotate);
    f(8, r.isTile);
    f(12, r.tile_space);
    f(16, r.X);
    f(24, r.Y);
    f(32, r.autosize);
    f(36, r.true_width);
    f(40, r.add_textwidth);
    f(44, r.add_textheight);
    f(48, r.text_ratio_x);
    f(56, r.text_ratio_y);
    f(64, r.isBold);
    f(65, r.isItalic);
    f(66, r.isUnderline);
    f(67, r.is90);
    f(68, r.isLeft);
    f(69, r.isCenter);
    f(70, r.isRight);
    // Byte 71 is padding, so FontIndex starts on a 4-byte boundary.
    f(72, r.FontIndex);
    f(76, r.FontWidth);
    f(80, r.FontHeight);
    f(84, r.line_number);
    f(88, r.FontColor);
    f(92, r.FontLock);
    f(93, r.isShadow);
    f(96, r.ShadowColor);
    f(100, r.ShadowDic);
    f(104, r.ShadowSoft);
    f(108, r.BackOpen);
    f(112, r.BackColor);
}

template <class R, class F>
void ImageFields(R& r, F&& f) {
    // The same scheme for image records; bytes 28 to 31 are skipped so that X and Y start on
    // 8-byte boundaries at 32 and 40.
    f(0, r.Lock);
    f(4, r.width_scale);
    f(8, r.height_scale);
    f(12, r.opacity);
    f(16, r.rotate);
    f(20, r.isTile);
    f(24, r.tile_space);
    f(32, r.X);
    f(40, r.Y);
    f(48, r.autosize);
    f(52, r.true_width);
    f(56, r.add_ImageWidth);
    f(60, r.add_ImageHeight);
    f(64, r.Image_ratio_x);
    f(72, r.Image_ratio_y);
    f(80, r.isshadow);
    f(84, r.shadowDis);
    f(88, r.shadowSoft);
    f(92, r.shadowColor);
    f(96, r.isColor);
    f(100, r.ColorSub);
    f(104, r.ColorValue);
}

template <class R, class F>
void FrameFields(R& r, F&& f) {
    // The three leading members take one byte each at 0 to 2, and byte 3 is padding.
    f(0, r.Texture);
    f(1, r.Frame);
    f(2, r.Outline);
    f(4, r.Texture_index);
    f(8, r.Frame_index);
    f(12, r.OutlineColor);
    f(16, r.Texture_line_Type);
    f(20, r.Texture_line_Size);
    f(24, r.Texture_line);
    f(28, r.Texture_Line_Width);
    f(32, r.Texture_line_color);
    f(36, r.Texture_Opacity);
    // The five points are stored 8 bytes apart, x then y, covering 40 to 79, which is why X starts
    // at 80; for example point 4 puts x at 72 and y at 76.
    for (size_t i = 0; i < 5; ++i) {
        f(40 + 8 * i, r.texture_point[i].x);
        f(44 + 8 * i, r.texture_point[i].y);
    }
    f(80, r.X);
    f(84, r.Y);
    f(88, r.Frame_Color);
    f(92, r.Frame_Opacity);
    f(96, r.Frame_High);
    f(97, r.Frame_Low);
    f(100, r.Outline_width);
    f(104, r.Outline_Frame_width);
    f(108, r.Outline_Color1);
    f(112, r.Outline_Color2);
    f(116, r.Outline_Color3);
    f(120, r.frame_index_old);
    f(124, r.frame_index_new);
}

template <class R, class F>
void CropFields(R& r, F&& f) {
    // Bytes 3 to 7 are padding so that rect_x starts at 8.
    f(0, r.Mode_pels);
    f(1, r.Mode_Bfb);
    f(2, r.lock);
    f(8, r.rect_x);
    f(16, r.rect_y);
    f(24, r.rect_x1);
    f(32, r.rect_y1);
    f(40, r.trim_x_old);
    f(44, r.trim_y_old);
    f(48, r.trim_x1_old);
    f(52, r.trim_y1_old);
}

template <class R, class F>
void ResizeFields(R& r, F&& f) {
    // Four consecutive 4-byte slots fill all of kResizeRecordSize, so this record has no padding.
    f(0, r.width);
    f(4, r.height);
    f(8, r.lock);
    f(12, r.smooth);
}

template <class R, class F>
void NameFields(R& r, F&& f) {
    // Bytes 2 and 3 are padding so that begin_point starts at 4.
    f(0, r.by_123);
    f(1, r.by_abc);
    f(4, r.begin_point);
    f(8, r.begin_abc);
    f(12, r.skip);
    f(16, r.option);
}

static_assert(sizeof(int) == 4, "texture_point coordinates are stored as 32-bit integers");

// Holds a span over the array being filled, so it is used only inside Encode while that array
// exists. A char16_t field is stored as two bytes.
struct Writer {
    std::span<uint8_t> b;
    void operator()(size_t at, bool v) const { PutBool(b, at, v); }
    void operator()(size_t at, int32_t v) const { PutI32(b, at, v); }
    void operator()(size_t at, double v) const { PutF64(b, at, v); }
    void operator()(size_t at, char16_t v) const { PutU16(b, at, static_cast<uint16_t>(v)); }
};

// Writes through the field reference, which is why the field list is called with a non-const
// record when decoding.
struct Reader {
    std::span<const uint8_t> b;
    void operator()(size_t at, bool& v) const { v = GetBool(b, at); }
    void operator()(size_t at, int32_t& v) const { v = GetI32(b, at); }
    void operator()(size_t at, double& v) const { v = GetF64(b, at); }
    void operator()(size_t at, char16_t& v) const { v = static_cast<char16_t>(GetU16(b, at)); }
};

// Fields is a callable taking (record, Writer); the std::array converts to the span that Writer
// holds.
template <size_t N, class R, class Fields>
std::array<uint8_t, N> Encode(const R& r, Fields fields) {
    std::array<uint8_t, N> b{};  // padding stays zero
    fields(r, Writer{b});
    return b;
}

template <class R, size_t N, class Fields>
R Decode(std::span<const uint8_t, N> b, Fields fields) {
    // Value-initialised, so any member the field list does not name keeps its zero or default
    // value.
    R r{};
    fields(r, Reader{b});
    return r;
}

}  // namespace

// The field lists are function templates, which cannot be passed as values, so each is wrapped in
// a lambda with fixed argument types; Kind forms the names, e.g. EncodeText and DecodeText.
#define LUMETRA_WTL_CODEC(Kind, Record, Size, Fields)                                               \
    std::array<uint8_t, Size> Encode##Kind(const layers::Record& r) {                               \
        return Encode<Size>(r, [](const layers::Record& rr, const Writer& w) { Fields(rr, w); });  \
    }                                                                                               \
    layers::Record Decode##Kind(std::span<const uint8_t, Size> b) {                                \
        return Decode<layers::Record>(b, [](layers::Record& rr, const Reader& rd) { Fields(rr, rd); }); \
    }

// One line per record kind; each pairs the struct with its byte size from the header and its field
// list.
LUMETRA_WTL_CODEC(Text, TMyTEXT_LAYER, kTextRecordSize, TextFields)
LUMETRA_WTL_CODEC(Image, TMyImage_LAYER, kImageRecordSize, ImageFields)
LUMETRA_WTL_CODEC(Frame, TMyFrame_LAYER, kFrameRecordSize, FrameFields)
LUMETRA_WTL_CODEC(Crop, TMyCrop_LAYER, kCropRecordSize, CropFields)
LUMETRA_WTL_CODEC(Resize, TMyResize_LAYER, kResizeRecordSize, ResizeFields)
LUMETRA_WTL_CODEC(Name, TMyNAMe_LAYER, kNameRecordSize, NameFields)

#undef LUMETRA_WTL_CODEC

}  // namespace lumetra::design::wtl
