#pragma once
// Rotate and flip of a source photo in place: the file is rewritten in its own format with its metadata.
// The new file is written beside the photo and renamed over it, so a failure leaves the photo as it was.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "core/codecs/output_options.h"
#include "core/source_edit/rotation.h"

namespace lumetra::source_edit {

struct RotateSourceResult {
    int width = 0;  // the rewritten picture
    int height = 0;
    bool lossless = false;  // JPEG blocks moved without decoding
};

// JPEG photos are turned losslessly where their size allows; animated GIFs frame by frame, written back with
// `gif_option` (the GifAniOption setting), looping for ever; other types decoded, turned and written in their
// own type and depth. Throws Error when the file cannot be read, decoded or written (types without a writer,
// pictures with transparency), or is read-only; the file is then unchanged.
RotateSourceResult RotateSource(const std::filesystem::path& path, Transform t,
                                codecs::GifAniOption gif_option = codecs::GifAniOption::AdaptivePalette);

// A JPEG file turned or mirrored, with its EXIF brought up to date: pixel dimensions follow a quarter turn
// and the EXIF thumbnail is made again from the new picture. Files without EXIF come back as they are.
std::vector<uint8_t> RotateJpegFile(std::span<const uint8_t> jpeg, Transform t, RotateSourceResult* result = nullptr);

// After a transform: the EXIF pixel dimensions set to the new size and the thumbnail rebuilt.
std::vector<uint8_t> RefreshExif(std::span<const uint8_t> jpeg, int width, int height);

}  // namespace lumetra::source_edit
