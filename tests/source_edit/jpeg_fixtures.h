/*
 * Builds small JPEGs in memory with libjpeg-turbo from a four-quadrant test bitmap, and gives the
 * tests helpers to look inside the results. Quadrants makes the picture and MakeJpeg codes it.
 * ScanData cuts a JPEG down to its coded scan, so two files can be compared on picture bytes
 * alone. ReadAll, WriteAll and Photo move whole files between the tests and disk.
 */
#pragma once
// Small JPEG files made on the spot with libjpeg-turbo, and helpers to look inside JPEG files.

#include <turbojpeg.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/imaging/bitmap.h"
#include "../support/temp_dir.h"

namespace lumetra::source_edit::fixtures {

// Four flat quadrants (red, green, blue, white) so orientation survives lossy coding.
inline Bitmap Quadrants(int w, int h) {
    Bitmap bmp(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool right = x >= w / 2, bottom = y >= h / 2;
            // Bgr is stored blue, green, red, so this gives red top left, green top right, blue
            // bottom left and white bottom right; for w = 5 the split falls at x = 2, so columns
            // 0–1 count as left.
            Bgr c = !right && !bottom ? Bgr{0, 0, 255}
                        : right && !bottom ? Bgr{0, 255, 0}
                        : !right           ? Bgr{255, 0, 0}
                                           : Bgr{255, 255, 255};
            bmp.at(x, y) = c;
        }
    return bmp;
}

inline std::vector<uint8_t> MakeJpeg(const Bitmap& bmp, int quality, int subsamp = TJSAMP_420) {
    tjhandle h = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // RowInc is passed as the row pitch and TJPF_BGR matches the Bgr layout, so the bitmap is read
    // as it lies in memory.
    const int rc = tjCompress2(h, bmp.Bits, bmp.Width, bmp.RowInc, bmp.Height, TJPF_BGR, &out, &size, subsamp, quality, 0);
    std::vector<uint8_t> bytes;
    // Bytes are copied before tjFree, and the throw waits until the buffer and handle are
    // released, so a failed compression leaks neither.
    if (rc == 0) bytes.assign(out, out + size);
    tjFree(out);
    tjDestroy(h);
    if (rc != 0) throw std::runtime_error("test JPEG could not be made");
    return bytes;
}

// From the first start-of-scan marker to the end: the coded picture without headers and metadata.
inline std::vector<uint8_t> ScanData(const std::vector<uint8_t>& jpeg) {
    // Walks marker segments from offset 2, just past the start-of-image marker; it stops at a byte
    // that is not 0xFF or when fewer than four bytes remain, and then returns empty.
    for (size_t i = 2; i + 3 < jpeg.size();) {
        if (jpeg[i] != 0xFF) break;
        const int marker = jpeg[i + 1];
        if (marker == 0xDA) return {jpeg.begin() + static_cast<std::ptrdiff_t>(i), jpeg.end()};
        // The big-endian length counts its own two bytes but not the marker, so a segment of
        // length 16 moves i forward by 18.
        i += 2 + (size_t{jpeg[i + 2]} << 8 | jpeg[i + 3]);
    }
    return {};
}

inline std::vector<uint8_t> ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteAll(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

using TempDir = lumetra::testing::TempDir;

inline std::filesystem::path Photo(const char* name) {
    // LUMETRA_TEST_DATA must be defined at build time as the root of the test data.
    return std::filesystem::path(LUMETRA_TEST_DATA) / "photos" / name;
}

}  // namespace lumetra::source_edit::fixtures
