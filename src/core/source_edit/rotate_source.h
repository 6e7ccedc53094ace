#pragma once
// Rotate and flip of a source photo in place: the file is rewritten in its own format with its metadata.
// The new file is written beside the photo and renamed over it, so a failure leaves the photo as it was.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "core/source_edit/rotation.h"

namespace lumetra::source_edit {

// What to do with a JPEG photo whose size does not allow a lossless turn: the edge that the turn moves
// ends in partial blocks of the JPEG's block grid.
enum class PartialBlocks {
    kEncodeAgain,      // decode, turn and encode the picture again (some loss)
    kOrientationOnly,  // keep the pixels; only the EXIF Orientation changes, which viewers apply
    kTrim,             // drop the partial blocks at that edge (at most 15 pixels), then turn without loss
};

struct RotateOptions {
    PartialBlocks partial_blocks = PartialBlocks::kEncodeAgain;
};

struct RotateSourceResult {
    int width = 0;  // the picture as it is now seen
    int height = 0;
    bool lossless = false;  // every pixel kept as it was (false: a JPEG decoded and encoded again)
    bool orientation_only = false;  // only the EXIF Orientation changed
    bool trimmed = false;           // partial blocks at an edge were dropped
};

// The command applies to the photo as it is seen. JPEG photos are turned losslessly where their size
// allows, their EXIF Orientation taken into the same turn and set to 1. GIFs, still or animated, are turned
// frame by frame as stored: palettes, transparency, timing and looping stay exactly as they were. Other
// types are decoded, turned, written in their own type, depth and palette, and read back: the file is
// replaced only when the new one holds exactly the turned picture at the same depth, resolution and colour
// profile, with every PNG text chunk. Otherwise, and when the file cannot be read, holds more than one
// picture, transparency, 16-bit channels or metadata that cannot be written back, or is read-only, Error is
// thrown and the file is unchanged. A symbolic link is written through to its target.
// `options` says what happens to a JPEG that cannot be turned block by block; a file that does not read
// cleanly (damage or extra parts passed over) is refused, and so is a type that cannot be written back.
RotateSourceResult RotateSource(const std::filesystem::path& path, Transform t, const RotateOptions& options = {});

// A JPEG file turned or mirrored as it is seen, with its EXIF brought up to date: Orientation 1, pixel
// dimensions that follow the turn, and the EXIF thumbnail made again from the new picture.
std::vector<uint8_t> RotateJpegFile(std::span<const uint8_t> jpeg, Transform t, RotateSourceResult* result = nullptr,
                                    const RotateOptions& options = {});

// After a transform: Orientation (EXIF and XMP) 1, the EXIF pixel dimensions set to the new size and the
// thumbnail rebuilt. A file without either comes back as it is.
std::vector<uint8_t> RefreshExif(std::span<const uint8_t> jpeg, int width, int height);

}  // namespace lumetra::source_edit
