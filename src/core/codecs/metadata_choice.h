#pragma once
// The photographer's choice of what metadata travels with a written photo, applied to the blocks as read.

#include "core/codecs/image_data.h"
#include "core/codecs/output_options.h"

namespace lumetra::codecs {

// The source's metadata reduced as `choice` says; the ICC profile is always kept.
//  - Keep: unchanged.
//  - NoGps: the GPS block and its pointer removed from EXIF, every GPS property from XMP.
//  - CopyrightOnly: EXIF keeps Artist and Copyright only; XMP only the creator and rights; IPTC only the
//    by-line and copyright notice.
//  - None: only the ICC profile.
// A block that cannot be parsed is dropped, except with Keep: a copy we cannot read cannot be filtered.
Metadata ApplyMetadataChoice(const Metadata& source, MetadataChoice choice);

}  // namespace lumetra::codecs
