#pragma once
// An Adobe RGB (1998) profile built with Little CMS from its published primaries and tone curve, for photos
// in a wider space than sRGB; and the reference conversion of its pixels to sRGB.

#include <lcms2.h>

#include <cstdint>
#include <vector>

#include "core/imaging/bitmap.h"

namespace lumetra::testing {

inline std::vector<uint8_t> AdobeRgbProfile() {
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 563.0 / 256.0);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    cmsMLU* desc = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(desc, "en", "US", "Adobe RGB (1998) compatible");
    cmsWriteTag(p, cmsSigProfileDescriptionTag, desc);
    cmsMLUfree(desc);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(p, nullptr, &size);
    std::vector<uint8_t> v(size);
    cmsSaveProfileToMem(p, v.data(), &size);
    cmsCloseProfile(p);
    return v;
}

// A colour converted by Little CMS (relative colorimetric) from the space of the profile `icc` to sRGB, or
// from sRGB into that space.
inline Bgr ConvertColor(const std::vector<uint8_t>& icc, Bgr c, bool to_srgb) {
    cmsHPROFILE other = cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM t = to_srgb ? cmsCreateTransform(other, TYPE_BGR_8, srgb, TYPE_BGR_8, INTENT_RELATIVE_COLORIMETRIC, 0)
                              : cmsCreateTransform(srgb, TYPE_BGR_8, other, TYPE_BGR_8, INTENT_RELATIVE_COLORIMETRIC, 0);
    Bgr out{};
    cmsDoTransform(t, &c, &out, 1);
    cmsDeleteTransform(t);
    cmsCloseProfile(srgb);
    cmsCloseProfile(other);
    return out;
}
inline Bgr ToSrgb(const std::vector<uint8_t>& icc, Bgr c) { return ConvertColor(icc, c, true); }
inline Bgr FromSrgb(const std::vector<uint8_t>& icc, Bgr c) { return ConvertColor(icc, c, false); }

}  // namespace lumetra::testing
