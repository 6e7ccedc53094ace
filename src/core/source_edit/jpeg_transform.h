#pragma once
// Turning and mirroring JPEG files. When the picture's size is a whole number of MCU blocks along the edges
// the operation has to move, the DCT blocks are rearranged without decoding (libjpeg-turbo's transform), so
// nothing is lost. Otherwise the picture is decoded, transformed and encoded again at a quality estimated
// from the source's quantisation tables, with its sampling, progression, density and every APPn/COM marker
// (EXIF, XMP, ICC, IPTC) carried over.

#include <cstdint>
#include <span>
#include <vector>

#include "core/imaging/bitmap.h"
#include "core/source_edit/rotation.h"

namespace lumetra::source_edit {

// What the JPEG header says, read without decoding the scans.
struct JpegHeader {
    int width = 0;
    int height = 0;
    int components = 0;
    int mcu_width = 8;   // size of the blocks a lossless transform moves
    int mcu_height = 8;
    bool progressive = false;
    int quality = 0;  // estimated from the quantisation tables, 1..100
    bool has_jfif = false;
    int density_unit = 0;  // JFIF: 0 aspect ratio only, 1 dots per inch, 2 dots per centimetre
    int x_density = 0;
    int y_density = 0;
};

// Throws Error when the data is not a readable JPEG header.
JpegHeader ReadJpegHeader(std::span<const uint8_t> jpeg);

// The quality (1..100) whose libjpeg-scaled standard tables are closest to the file's own.
int EstimateJpegQuality(std::span<const uint8_t> jpeg);

// Whether libjpeg-turbo can apply t without dropping or altering the partial blocks at an edge.
bool CanTransformLosslessly(const JpegHeader& header, Transform t);
bool CanTransformLosslessly(const JpegHeader& header, PixelOp op);

struct JpegTransformResult {
    std::vector<uint8_t> jpeg;
    int width = 0;
    int height = 0;
    bool lossless = false;  // false: decoded and encoded again
    int quality = 0;        // the quality used to encode again; 0 when lossless
};

// t applied to a whole JPEG file. Damaged scan data is refused rather than written back half grey.
JpegTransformResult TransformJpeg(std::span<const uint8_t> jpeg, Transform t);
JpegTransformResult TransformJpeg(std::span<const uint8_t> jpeg, PixelOp op);

// t applied without loss by dropping the partial blocks at the edges it moves (at most one block less
// than a whole one: 15 pixels at 4:2:0), so the result may be a little smaller. Throws Error on damaged data.
JpegTransformResult TransformJpegTrimmed(std::span<const uint8_t> jpeg, PixelOp op);

// A small decode for thumbnails: the file scaled down by libjpeg's DCT scaling to the smallest size whose
// sides are both at least min_side (or the full size), as 24-bit BGR. Throws Error on damaged data and for
// CMYK files, which have no faithful RGB form without a colour profile.
Bitmap DecodeJpegReduced(std::span<const uint8_t> jpeg, int min_side);

// A baseline 4:2:0 JPEG of a 24-bit buffer.
std::vector<uint8_t> EncodeJpeg(const Bitmap& bmp, int quality);

// A quick test on the first bytes.
bool LooksLikeJpeg(std::span<const uint8_t> data);

}  // namespace lumetra::source_edit
