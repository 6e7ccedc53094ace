#pragma once
// Colour profiles through Little CMS: recognising sRGB, converting a photo's pixels from its own RGB
// profile to sRGB, and the sRGB profile to tag the result with.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/imaging/color.h"
#include "core/imaging/bitmap.h"

namespace lumetra::codecs {

// True when pixels in this profile need converting to be sRGB: an RGB profile that can be read and is not
// sRGB itself. An empty, unreadable or non-RGB profile (grey, CMYK: the decoder already made RGB of them)
// counts as sRGB.
bool NeedsSrgbConversion(const std::vector<uint8_t>& icc);

// Converts the pixels in place from `icc` to sRGB with the perceptual intent. Throws Error when the
// profile cannot be used for a conversion.
void ConvertToSrgb(Bitmap& pic, const std::vector<uint8_t>& icc);

// Converts sRGB colours into the space of an RGB profile, for watermarks drawn on a photo that keeps its own
// profile. The intent is relative colorimetric: the wide spaces photos come in (Adobe RGB, Display P3,
// ProPhoto) hold all of sRGB, so every watermark colour has an exact match there, and a perceptual table in
// the profile would only move colours that need no moving; white stays the photo's white.
class SrgbToPhotoSpace {
public:
    // Throws Error when `icc` is not a usable RGB profile.
    explicit SrgbToPhotoSpace(const std::vector<uint8_t>& icc);

    Bgr operator()(Bgr c) const;
    Color operator()(Color c) const;
    void Convert(Bitmap& pic) const;

private:
    std::shared_ptr<void> transform_;
};

// An sRGB ICC profile (Little CMS's built-in sRGB), to tag converted pictures with.
const std::vector<uint8_t>& SrgbProfile();

}  // namespace lumetra::codecs
