#pragma once
// The six layer settings records as project files hold them: little-endian fields at fixed offsets, padding
// written as zero and ignored on reading. Each record is encoded field by field, so the in-memory struct
// layout never leaks into the file.

#include <array>
#include <cstdint>
#include <span>

#include "core/layers/crop_layer.h"
#include "core/layers/frame_layer.h"
#include "core/layers/image_layer.h"
#include "core/layers/name_layer.h"
#include "core/layers/resize_layer.h"
#include "core/layers/text_layer.h"

namespace lumetra::design::wtl {

inline constexpr size_t kTextRecordSize = 120;
inline constexpr size_t kImageRecordSize = 112;
inline constexpr size_t kFrameRecordSize = 128;
inline constexpr size_t kCropRecordSize = 56;
inline constexpr size_t kResizeRecordSize = 16;
inline constexpr size_t kNameRecordSize = 20;

// Little-endian access at an offset of a buffer the caller has sized; no bounds beyond the span's own.
void PutI32(std::span<uint8_t> b, size_t at, int32_t v);
void PutU16(std::span<uint8_t> b, size_t at, uint16_t v);
void PutBool(std::span<uint8_t> b, size_t at, bool v);
void PutF64(std::span<uint8_t> b, size_t at, double v);
int32_t GetI32(std::span<const uint8_t> b, size_t at);
uint16_t GetU16(std::span<const uint8_t> b, size_t at);
bool GetBool(std::span<const uint8_t> b, size_t at);  // any non-zero byte is true
double GetF64(std::span<const uint8_t> b, size_t at);

std::array<uint8_t, kTextRecordSize> EncodeText(const layers::TMyTEXT_LAYER& r);
std::array<uint8_t, kImageRecordSize> EncodeImage(const layers::TMyImage_LAYER& r);
std::array<uint8_t, kFrameRecordSize> EncodeFrame(const layers::TMyFrame_LAYER& r);
std::array<uint8_t, kCropRecordSize> EncodeCrop(const layers::TMyCrop_LAYER& r);
std::array<uint8_t, kResizeRecordSize> EncodeResize(const layers::TMyResize_LAYER& r);
std::array<uint8_t, kNameRecordSize> EncodeName(const layers::TMyNAMe_LAYER& r);

// Each decoder reads exactly its record size; the span must hold at least that many bytes.
layers::TMyTEXT_LAYER DecodeText(std::span<const uint8_t, kTextRecordSize> b);
layers::TMyImage_LAYER DecodeImage(std::span<const uint8_t, kImageRecordSize> b);
layers::TMyFrame_LAYER DecodeFrame(std::span<const uint8_t, kFrameRecordSize> b);
layers::TMyCrop_LAYER DecodeCrop(std::span<const uint8_t, kCropRecordSize> b);
layers::TMyResize_LAYER DecodeResize(std::span<const uint8_t, kResizeRecordSize> b);
layers::TMyNAMe_LAYER DecodeName(std::span<const uint8_t, kNameRecordSize> b);

}  // namespace lumetra::design::wtl
