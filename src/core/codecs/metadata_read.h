#pragma once
// The source's metadata blocks (EXIF, XMP, IPTC, ICC) read through Exiv2 without touching pixel data, kept
// as raw blocks so the writer can carry them into the output.

#include <cstdint>
#include <span>

#include "core/codecs/image_data.h"

namespace lumetra::codecs {

// Metadata of a file of the given format; empty blocks where the file has none or Exiv2 cannot read
// them. Damaged metadata never makes a readable picture unreadable, so this does not throw.
Metadata ReadMetadata(std::span<const uint8_t> data, ImageFormat format);

// X and Y resolution in dots per inch from an EXIF block (XResolution, YResolution, ResolutionUnit);
// false when the block holds none.
bool ExifResolution(std::span<const uint8_t> exif, double& dpi_x, double& dpi_y);

// Exiv2 setup that must run once before it is used from several threads.
void InitExiv2();

// Whether Exiv2 takes `data` for one of the picture types whose metadata we read. Its parsers of video
// containers (QuickTime, RIFF, Matroska, ASF) and of PostScript are never handed a file: a damaged one can
// keep them busy for minutes.
bool ExivReadsAsPicture(std::span<const uint8_t> data);

}  // namespace lumetra::codecs
