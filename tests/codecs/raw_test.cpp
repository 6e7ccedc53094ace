// Camera RAW through LibRaw, on a synthetic DNG built here: a 32 × 32 Bayer mosaic (the smallest size
// raw readers accept is 22 × 22) with the tags a DNG reader needs.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/codecs/decode.h"
#include "core/codecs/exif_read.h"
#include "core/codecs/probe.h"
#include "core/base/error.h"

namespace lumetra::codecs {
namespace {

// SyntheticDng lays out a little-endian classic TIFF in one pass: an 8-byte header pointing at the
// directory at offset 8, the directory itself, then every value too long to fit in an entry, then
// the raw samples. Entries are gathered first because the directory's size fixes where the
// out-of-line values start.
std::vector<uint8_t> SyntheticDng(int side) {
    // One directory entry before layout; bytes already holds the value in file order, and its
    // length decides whether the value sits inside the entry or in the blob.
    struct Entry {
        uint16_t tag, type;
        uint32_t count;
        std::vector<uint8_t> bytes;
    };
    std::vector<Entry> entries;
    // Appends the low n bytes of x, least significant first: x = 0x1234 with n = 2 gives 0x34,
    // 0x12. Higher bytes are dropped.
    auto le = [](std::vector<uint8_t>& v, uint64_t x, int n) {
        for (int i = 0; i < n; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
    };
    // count is the number of values, not bytes, so one short is count 1 with two bytes of data.
    auto shorts = [&](uint16_t tag, std::vector<uint32_t> vals) {
        Entry e{tag, 3, static_cast<uint32_t>(vals.size()), {}};
        for (auto v : vals) le(e.bytes, v, 2);
        entries.push_back(e);
    };
    auto longs = [&](uint16_t tag, std::vector<uint32_t> vals) {
        Entry e{tag, 4, static_cast<uint32_t>(vals.size()), {}};
        for (auto v : vals) le(e.bytes, v, 4);
        entries.push_back(e);
    };
    auto bytes = [&](uint16_t tag, std::vector<uint8_t> vals) {
        entries.push_back({tag, 1, static_cast<uint32_t>(vals.size()), vals});
    };
    // The count includes the terminating zero: "Synthetic" is count 10, too long for the entry, so
    // it goes to the blob.
    auto ascii = [&](uint16_t tag, const std::string& s) {
        Entry e{tag, 2, static_cast<uint32_t>(s.size() + 1), {s.begin(), s.end()}};
        e.bytes.push_back(0);
        entries.push_back(e);
    };
    // Each value is one numerator or denominator, so count is half their number; negative ints are
    // written as their 32-bit two's-complement form.
    auto rationals = [&](uint16_t tag, uint16_t type, std::vector<int32_t> pairs) {
        Entry e{tag, type, static_cast<uint32_t>(pairs.size() / 2), {}};
        for (auto v : pairs) le(e.bytes, static_cast<uint32_t>(v), 4);
        entries.push_back(e);
    };
    // A checkerboard of 30000 where x + y is even and 20000 elsewhere, two bytes per sample: side
    // 32 gives 2048 bytes, the byte count written below.
    std::vector<uint8_t> pixels;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) le(pixels, (x + y) % 2 ? 20000 : 30000, 2);
    // Entries are written in the order pushed here, which is ascending tag order.
    longs(254, {0});
    longs(256, {static_cast<uint32_t>(side)});
    longs(257, {static_cast<uint32_t>(side)});
    shorts(258, {16});
    shorts(259, {1});
    shorts(262, {32803});  // colour filter array
    ascii(271, "Lumetra");
    ascii(272, "Synthetic");
    longs(273, {0});  // strip offset, patched below
    shorts(274, {1});
    shorts(277, {1});
    longs(278, {static_cast<uint32_t>(side)});
    longs(279, {static_cast<uint32_t>(pixels.size())});
    shorts(284, {1});
    shorts(33421, {2, 2});
    bytes(33422, {0, 1, 1, 2});
    bytes(50706, {1, 4, 0, 0});
    ascii(50708, "Lumetra Synthetic");
    longs(50717, {65535});
    rationals(50721, 10, {1, 1, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1, 1});
    rationals(50728, 5, {1, 1, 1, 1, 1, 1});
    shorts(50778, {21});

    // First byte past the directory: 8 header bytes, 2 for the count, 12 per entry and 4 for the
    // next-directory offset; with these 22 entries that is 278.
    const uint32_t ifd = 8, data_at = ifd + 2 + 12 * static_cast<uint32_t>(entries.size()) + 4;
    std::vector<uint8_t> out = {'I', 'I', 42, 0}, table, blob;
    le(out, ifd, 4);
    le(table, entries.size(), 2);
    size_t strip_entry = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        // Remembers where the strip-offset entry starts within table, since its value is only
        // known after the blob is laid out.
        if (e.tag == 273) strip_entry = table.size();
        le(table, e.tag, 2);
        le(table, e.type, 2);
        le(table, e.count, 4);
        // Values of four bytes or fewer are zero-padded into the entry's own four-byte field.
        if (e.bytes.size() <= 4) {
            std::vector<uint8_t> v = e.bytes;
            v.resize(4, 0);
            table.insert(table.end(), v.begin(), v.end());
        } else {
            le(table, data_at + blob.size(), 4);
            blob.insert(blob.end(), e.bytes.begin(), e.bytes.end());
            // Pads the blob to an even length so each following value starts on an even offset.
            if (blob.size() % 2) blob.push_back(0);
        }
    }
    // A next-directory offset of 0 ends the chain: the file has one directory.
    le(table, 0, 4);
    const uint32_t pixels_at = data_at + static_cast<uint32_t>(blob.size());
    // The value field starts 8 bytes into the entry, after tag, type and count.
    for (int i = 0; i < 4; ++i) table[strip_entry + 8 + static_cast<size_t>(i)] = static_cast<uint8_t>(pixels_at >> (8 * i));
    out.insert(out.end(), table.begin(), table.end());
    out.insert(out.end(), blob.begin(), blob.end());
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

TEST(CameraRaw, SyntheticDngProbesAndDevelops) {
    const auto dng = SyntheticDng(32);
    const ImageInfo info = ProbeMemory(dng);
    EXPECT_EQ(info.format, ImageFormat::Raw);
    EXPECT_EQ(info.width, 32);
    EXPECT_EQ(info.height, 32);
    EXPECT_EQ(MakeExifRecord(info, "").exif_model, "Synthetic");

    const DecodedImage full = DecodeMemory(dng);
    ASSERT_EQ(full.bitmap.Width, 32);
    ASSERT_EQ(full.bitmap.Height, 32);
    const Bgr mid = full.bitmap.at(16, 16);
    EXPECT_GT(mid.r + mid.g + mid.b, 0);

    // No embedded preview: a reduced decode develops at half size.
    DecodeOptions reduced;
    reduced.target_width = 8;
    reduced.target_height = 8;
    // An 8 × 8 target still yields 16 pixels wide: half of 32, not a size near the target.
    EXPECT_EQ(DecodeMemory(dng, reduced).bitmap.Width, 16);

    // Below the smallest mosaic raw readers accept: a clean error.
    EXPECT_THROW(DecodeMemory(SyntheticDng(16)), Error);
}

}  // namespace
}  // namespace lumetra::codecs
