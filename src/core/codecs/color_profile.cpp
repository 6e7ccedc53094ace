#include "core/codecs/color_profile.h"

#include <lcms2.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/base/error.h"
#include "core/base/lazy_library.h"

namespace lumetra::codecs {

namespace {

// Little CMS, opened the first time a photo's colour profile is read or the sRGB profile is written
// (core/base/lazy_library.h): photos without a profile, the common case, never need it.
#define LUMETRA_LCMS_FUNCTIONS(X) \
    X(cmsOpenProfileFromMem)      \
    X(cmsCloseProfile)            \
    X(cmsCreate_sRGBProfile)      \
    X(cmsSaveProfileToMem)        \
    X(cmsGetColorSpace)           \
    X(cmsGetProfileInfoASCII)     \
    X(cmsCreateTransform)         \
    X(cmsDeleteTransform)         \
    X(cmsDoTransform)
LUMETRA_LAZY_LIBRARY(LcmsLibrary, LUMETRA_SONAME_LCMS, "the colour management library (Little CMS)",
                     LUMETRA_LCMS_FUNCTIONS);

const LcmsLibrary& Lcms() { return LcmsLibrary::Get(); }

struct ProfileCloser {
    void operator()(void* p) const { Lcms().cmsCloseProfile(p); }
};
using ProfilePtr = std::unique_ptr<void, ProfileCloser>;

struct TransformDeleter {
    void operator()(void* t) const { Lcms().cmsDeleteTransform(t); }
};

ProfilePtr Open(const std::vector<uint8_t>& icc) {
    if (icc.empty()) return nullptr;
    return ProfilePtr(Lcms().cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size())));
}

std::string Description(cmsHPROFILE p) {
    char text[256] = {};
    Lcms().cmsGetProfileInfoASCII(p, cmsInfoDescription, "en", "US", text, sizeof text);
    return text;
}

// Same primaries, white point and tone curve as sRGB within what an 8-bit picture can show: profiles that
// call themselves sRGB come in many builds (IEC 61966-2.1, "sRGB built-in", camera vendors' copies).
bool IsSrgb(cmsHPROFILE p) {
    const std::string d = Description(p);
    if (d.find("sRGB") != std::string::npos) return true;
    ProfilePtr srgb(Lcms().cmsCreate_sRGBProfile());
    std::unique_ptr<void, TransformDeleter> t(Lcms().cmsCreateTransform(p, TYPE_RGB_8, srgb.get(), TYPE_RGB_8,
                                                                        INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE));
    if (!t) return false;
    // A few probe colours: primaries, secondaries, greys.
    const uint8_t probe[][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255},
                                {255, 0, 255}, {128, 128, 128}, {32, 32, 32}, {200, 120, 60}};
    for (const auto& c : probe) {
        uint8_t out[3];
        Lcms().cmsDoTransform(t.get(), c, out, 1);
        for (int i = 0; i < 3; ++i)
            if (std::abs(static_cast<int>(out[i]) - c[i]) > 1) return false;
    }
    return true;
}

}  // namespace

bool NeedsSrgbConversion(const std::vector<uint8_t>& icc) {
    const ProfilePtr p = Open(icc);
    if (!p || Lcms().cmsGetColorSpace(p.get()) != cmsSigRgbData) return false;
    return !IsSrgb(p.get());
}

void ConvertToSrgb(Bitmap& pic, const std::vector<uint8_t>& icc) {
    const ProfilePtr in = Open(icc);
    if (!in || Lcms().cmsGetColorSpace(in.get()) != cmsSigRgbData)
        throw Error("The photo's colour profile cannot be read as an RGB profile.");
    const ProfilePtr srgb(Lcms().cmsCreate_sRGBProfile());
    std::unique_ptr<void, TransformDeleter> t(
        Lcms().cmsCreateTransform(in.get(), TYPE_BGR_8, srgb.get(), TYPE_BGR_8, INTENT_PERCEPTUAL, 0));
    if (!t) throw Error("The photo's colour profile cannot be converted to sRGB.");
    for (int y = 0; y < pic.Height; ++y)
        Lcms().cmsDoTransform(t.get(), pic.row(y), pic.row(y), static_cast<cmsUInt32Number>(pic.Width));
}

SrgbToPhotoSpace::SrgbToPhotoSpace(const std::vector<uint8_t>& icc) {
    const ProfilePtr out = Open(icc);
    if (!out || Lcms().cmsGetColorSpace(out.get()) != cmsSigRgbData)
        throw Error("The photo's colour profile cannot be read as an RGB profile.");
    const ProfilePtr srgb(Lcms().cmsCreate_sRGBProfile());
    void* t = Lcms().cmsCreateTransform(srgb.get(), TYPE_BGR_8, out.get(), TYPE_BGR_8, INTENT_RELATIVE_COLORIMETRIC, 0);
    if (!t) throw Error("Watermark colours cannot be converted into the photo's colour profile.");
    transform_ = std::shared_ptr<void>(t, TransformDeleter());
}

Bgr SrgbToPhotoSpace::operator()(Bgr c) const {
    Bgr out;
    Lcms().cmsDoTransform(transform_.get(), &c, &out, 1);
    return out;
}

Color SrgbToPhotoSpace::operator()(Color c) const {
    const Bgr out = (*this)(ToFColor(c));
    // The byte above the colour is kept: records use it for nothing, but it is theirs.
    return static_cast<Color>((static_cast<uint32_t>(c) & 0xFF000000u) |
                              static_cast<uint32_t>(RGBColor(out.r, out.g, out.b)));
}

void SrgbToPhotoSpace::Convert(Bitmap& pic) const {
    for (int y = 0; y < pic.Height; ++y)
        Lcms().cmsDoTransform(transform_.get(), pic.row(y), pic.row(y), static_cast<cmsUInt32Number>(pic.Width));
}

const std::vector<uint8_t>& SrgbProfile() {
    static const std::vector<uint8_t> bytes = [] {
        const ProfilePtr p(Lcms().cmsCreate_sRGBProfile());
        cmsUInt32Number size = 0;
        std::vector<uint8_t> v;
        if (p && Lcms().cmsSaveProfileToMem(p.get(), nullptr, &size) && size > 0) {
            v.resize(size);
            if (!Lcms().cmsSaveProfileToMem(p.get(), v.data(), &size)) v.clear();
        }
        // Little CMS stamps the profile with the time it is made, which would make every run write other bytes
        // for the same photos; the header's creation date (six big-endian 16-bit fields at byte 24) is fixed.
        constexpr uint16_t kCreated[6] = {2026, 1, 1, 0, 0, 0};
        if (v.size() >= 128)
            for (size_t i = 0; i < 6; ++i) {
                v[24 + 2 * i] = uint8_t(kCreated[i] >> 8);
                v[25 + 2 * i] = uint8_t(kCreated[i] & 0xFF);
            }
        return v;
    }();
    return bytes;
}

}  // namespace lumetra::codecs
