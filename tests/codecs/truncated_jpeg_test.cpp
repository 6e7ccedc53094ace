// A JPEG whose data ends early is refused as damaged or truncated (libjpeg would fill the rest with grey and
// only warn); complete files with harmless oddities still decode.

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <string>
#include <vector>

#include "core/codecs/decode.h"
#include "core/codecs/encode.h"
#include "core/base/error.h"

namespace lumetra::codecs {
namespace {

Bitmap Gradient(int w, int h) {
    Bitmap p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.at(x, y) = {static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4), static_cast<uint8_t>((x ^ y) * 4)};
    return p;
}

std::vector<uint8_t> Progressive(const Bitmap& pic) {
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    tjCompress2(tj, pic.Bits, pic.Width, pic.RowInc, pic.Height, TJPF_BGR, &out, &size, TJSAMP_420, 90,
                TJFLAG_PROGRESSIVE);
    std::vector<uint8_t> bytes(out, out + size);
    tjFree(out);
    tjDestroy(tj);
    return bytes;
}

std::string DecodeError(const std::vector<uint8_t>& bytes) {
    try {
        DecodeMemory(bytes);
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

TEST(TruncatedJpeg, DataEndingEarlyIsRefusedWhereverItIsCut) {
    const Bitmap pic = Gradient(64, 64);
    const std::vector<uint8_t> baseline = EncodeJpeg(pic, JpegWriteParams{});
    const std::vector<uint8_t> progressive = Progressive(pic);
    for (const auto* whole : {&baseline, &progressive}) {
        ASSERT_EQ(DecodeError(*whole), "");
        for (double keep : {0.3, 0.6, 0.9}) {
            std::vector<uint8_t> cut(whole->begin(), whole->begin() + static_cast<long>(whole->size() * keep));
            EXPECT_NE(DecodeError(cut).find("damaged or truncated"), std::string::npos) << keep;
        }
        // Only the end-of-image marker missing: the picture data is complete, but the file was cut.
        std::vector<uint8_t> no_end(whole->begin(), whole->end() - 2);
        EXPECT_NE(DecodeError(no_end).find("damaged or truncated"), std::string::npos);
    }
}

TEST(TruncatedJpeg, CompleteFilesWithTrailingDataOrStrayBytesStillDecode) {
    const std::vector<uint8_t> jpeg = EncodeJpeg(Gradient(64, 64), JpegWriteParams{});
    std::vector<uint8_t> trailer = jpeg;
    trailer.insert(trailer.end(), {'t', 'r', 'a', 'i', 'l', 'e', 'r', 0, 1, 2});  // a camera's trailer
    EXPECT_EQ(DecodeError(trailer), "");
    std::vector<uint8_t> stray = jpeg;
    stray.insert(stray.end() - 2, {0x12, 0x34});  // "extraneous bytes before marker": libjpeg warns only
    EXPECT_EQ(DecodeError(stray), "");
}

}  // namespace
}  // namespace lumetra::codecs
