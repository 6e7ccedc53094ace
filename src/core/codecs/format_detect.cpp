/*
 * Guesses an image format from a file's first bytes alone. DetectFormat tests fixed signatures
 * first, and the first match wins. It then tests headers that need a look inside: HEIF brands,
 * TIFF versus camera RAW, BMP header sizes, ICO and CUR, PNM and PCX. It ends with TGA and WBMP,
 * which have no signature and are accepted only when their header is consistent. StartsWith checks
 * the length before comparing, and every Get16 or Get32 caller checks the size first.
 */
#include "core/codecs/format_detect.h"

#include <cstring>

namespace lumetra::codecs {
namespace {

bool StartsWith(std::span<const uint8_t> d, const void* sig, size_t n, size_t at = 0) {
    return d.size() >= at + n && std::memcmp(d.data() + at, sig, n) == 0;
}

uint16_t Get16(std::span<const uint8_t> d, size_t at, bool le) {
    // le picks the byte order: the bytes 0x34 0x12 read as 0x1234 little-endian and as 0x3412
    // big-endian.
    return le ? static_cast<uint16_t>(d[at] | d[at + 1] << 8) : static_cast<uint16_t>(d[at] << 8 | d[at + 1]);
}
uint32_t Get32(std::span<const uint8_t> d, size_t at, bool le) {
    return le ? static_cast<uint32_t>(Get16(d, at, true)) | static_cast<uint32_t>(Get16(d, at + 2, true)) << 16
              : static_cast<uint32_t>(Get16(d, at, false)) << 16 | Get16(d, at + 2, false);
}

// A TIFF container is a camera RAW when its first directory says so: a DNG version, or the layout of the
// NEF/ARW/PEF family (a reduced-size first image whose raw data sits in sub-directories).
bool TiffIsRaw(std::span<const uint8_t> d) {
    // Reached only after a TIFF header was seen, so the first byte is 'I' or 'M'.
    const bool le = d[0] == 'I';
    if (d.size() >= 10 && d[8] == 'C' && d[9] == 'R') return true;  // Canon CR2
    const uint32_t ifd = Get32(d, 4, le);
    // The first directory must lie past the 8-byte header and leave room for its 2-byte entry
    // count.
    if (ifd < 8 || static_cast<uint64_t>(ifd) + 2 > d.size()) return false;
    const uint16_t count = Get16(d, ifd, le);
    bool reduced = false, sub_ifds = false, make = false;
    for (uint32_t i = 0; i < count; ++i) {
        // Entries are 12 bytes each after the count, and the scan stops at the first entry that
        // runs past the data.
        const uint64_t e = ifd + 2 + 12ull * i;
        if (e + 12 > d.size()) break;
        const uint16_t tag = Get16(d, static_cast<size_t>(e), le);
        if (tag == 0xC612) return true;  // DNGVersion
        // Bit 0 marks a reduced-resolution image. The value is read both as 16 and as 32 bits, so
        // the bit is found whether the entry stores a SHORT or a LONG.
        if (tag == 0x00FE) reduced = (Get16(d, static_cast<size_t>(e) + 8, le) & 1) != 0 ||
                                     (Get32(d, static_cast<size_t>(e) + 8, le) & 1) != 0;
        if (tag == 0x014A) sub_ifds = true;
        if (tag == 0x010F) make = true;
    }
    // All three are required, so a TIFF with sub-directories but a full-size first image stays
    // TIFF.
    return reduced && sub_ifds && make;
}

bool LooksLikeTga(std::span<const uint8_t> d) {
    if (d.size() < 18) return false;
    const uint8_t id_len = d[0], cmap_type = d[1], type = d[2];
    if (cmap_type > 1) return false;
    // Types 1, 2 and 3 are palette, true-colour and grey, and 9, 10 and 11 are their run-length
    // forms.
    if (!(type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11)) return false;
    const bool mapped = type == 1 || type == 9;
    // A palette image must declare a colour map, and any other type must not.
    if (mapped != (cmap_type == 1)) return false;
    const uint16_t cmap_len = Get16(d, 5, true);
    const uint8_t cmap_bits = d[7];
    if (cmap_type == 1 && (cmap_len == 0 || !(cmap_bits == 15 || cmap_bits == 16 || cmap_bits == 24 || cmap_bits == 32)))
        return false;
    const uint16_t w = Get16(d, 12, true), h = Get16(d, 14, true);
    const uint8_t depth = d[16], desc = d[17];
    if (w == 0 || h == 0) return false;
    if ((desc & 0xC0) != 0) return false;  // interleaving: never written in practice
    if (mapped && depth != 8 && depth != 16) return false;
    if ((type == 3 || type == 11) && depth != 8 && depth != 16) return false;
    if ((type == 2 || type == 10) && !(depth == 15 || depth == 16 || depth == 24 || depth == 32)) return false;
    // The palette entries take whole bytes each: 256 entries of 15 bits take 512 bytes, so pixels
    // start at 18 + id_len + 512. The data must reach past that point.
    const uint64_t header = 18ull + id_len + (cmap_type ? uint64_t{cmap_len} * ((cmap_bits + 7) / 8) : 0);
    return header < d.size();
}

bool LooksLikeWbmp(std::span<const uint8_t> d) {
    // WBMP type 0 and a zero header byte open the file.
    if (d.size() < 4 || d[0] != 0 || d[1] != 0) return false;
    size_t pos = 2;
    uint64_t dims[2] = {0, 0};
    for (auto& v : dims) {
        int n = 0;
        for (;;) {
            // Width and height each use 7 bits per byte, with the top bit meaning more bytes
            // follow, and at most 4 bytes. For example, 0x81 0x00 gives 128.
            if (pos >= d.size() || ++n > 4) return false;
            const uint8_t b = d[pos++];
            v = v << 7 | (b & 0x7F);
            if (!(b & 0x80)) break;
        }
        // Rows are padded to whole bytes, so a 10 x 3 picture needs (10 + 7) / 8 * 3 = 6 bytes
        // after the header.
        if (v == 0) return false;
    }
    // No signature: only a file whose length is exactly what the header promises counts.
    return d.size() - pos == (dims[0] + 7) / 8 * dims[1];
}

}  // namespace

ImageFormat DetectFormat(std::span<const uint8_t> d) {
    static const uint8_t png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    static const uint8_t jp2[] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    static const uint8_t j2k[] = {0xFF, 0x4F, 0xFF, 0x51};
    if (d.size() >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return ImageFormat::Jpeg;
    if (StartsWith(d, png, 8)) return ImageFormat::Png;
    if (StartsWith(d, "GIF87a", 6) || StartsWith(d, "GIF89a", 6)) return ImageFormat::Gif;
    if (StartsWith(d, jp2, 12) || StartsWith(d, j2k, 4)) return ImageFormat::Jpeg2000;
    // Only a version-1 header matches, so a header with version 2 is not taken as Psd.
    if (StartsWith(d, "8BPS\0\1", 6)) return ImageFormat::Psd;
    if (StartsWith(d, "RIFF", 4) && StartsWith(d, "WEBP", 4, 8)) return ImageFormat::Webp;
    // Raw formats with their own magic bytes, all at offset 0 except the first, which sits at
    // offset 6.
    if (StartsWith(d, "HEAPCCDR", 8, 6) || StartsWith(d, "FUJIFILM", 8) || StartsWith(d, "\0MRM", 4) ||
        StartsWith(d, "FOVb", 4) || StartsWith(d, "IIU\0", 4) || StartsWith(d, "IIRO", 4) ||
        StartsWith(d, "IIRS", 4) || StartsWith(d, "MMOR", 4))
        return ImageFormat::Raw;
    // An ISO media file has the ftyp box type at offset 4 and its major brand at offset 8.
    // Compatible brands later in the box are not compared.
    if (StartsWith(d, "ftyp", 4, 4) && d.size() >= 12) {
        static const char* const heif_brands[] = {"heic", "heix", "hevc", "hevx", "heim", "heis",
                                                  "mif1", "msf1", "avif", "avis"};
        if (StartsWith(d, "crx ", 4, 8)) return ImageFormat::Raw;  // Canon CR3
        for (const char* b : heif_brands)
            if (StartsWith(d, b, 4, 8)) return ImageFormat::Heif;
    }
    if (d.size() >= 8 && (StartsWith(d, "II*\0", 4) || StartsWith(d, "MM\0*", 4)))
        return TiffIsRaw(d) ? ImageFormat::Raw : ImageFormat::Tiff;
    // BigTIFF: 64-bit offsets, and a header that says so (offset size 8, then 0).
    if (d.size() >= 16 && (StartsWith(d, "II+\0\x08\0\0\0", 8) || StartsWith(d, "MM\0+\0\x08\0\0", 8)))
        return ImageFormat::Tiff;
    if (d.size() >= 18 && d[0] == 'B' && d[1] == 'M') {
        // The DIB header size at offset 14 names the header version. Only known sizes count, so
        // text that merely starts with "BM" is rejected.
        const uint32_t dib = Get32(d, 14, true);
        if (dib == 12 || dib == 16 || dib == 40 || dib == 52 || dib == 56 || dib == 64 || dib == 108 || dib == 124)
            return ImageFormat::Bmp;
    }
    // An OS/2 bitmap array: its first entry is a bitmap, a colour icon or a pointer.
    if (d.size() >= 32 && d[0] == 'B' && d[1] == 'A') {
        // The entry's own type sits at offset 14, after the array header.
        for (const char* kind : {"BM", "CI", "CP", "IC", "PT"})
            if (StartsWith(d, kind, 2, 14)) return ImageFormat::Bmp;
    }
    if (d.size() >= 22 && d[0] == 0 && d[1] == 0 && (d[2] == 1 || d[2] == 2) && d[3] == 0 && Get16(d, 4, true) > 0 &&
        (d[9] == 0 || d[9] == 255))  // reserved byte of the first directory entry
        return d[2] == 1 ? ImageFormat::Ico : ImageFormat::Cur;
    // P1–P6 must be followed by whitespace or a comment.
    if (d.size() >= 3 && d[0] == 'P' && d[1] >= '1' && d[1] <= '6' &&
        (d[2] == ' ' || d[2] == '\t' || d[2] == '\r' || d[2] == '\n' || d[2] == '#'))
        return ImageFormat::Pnm;
    // Manufacturer 0x0A, version 0 or 2–5, encoding 0 or 1, and 1, 2, 4 or 8 bits per plane,
    // within a 128-byte header.
    if (d.size() >= 128 && d[0] == 0x0A && d[1] <= 5 && d[1] != 1 && d[2] <= 1 &&
        (d[3] == 1 || d[3] == 2 || d[3] == 4 || d[3] == 8))
        return ImageFormat::Pcx;
    // These come last because, lacking magic bytes, their checks could accept data of other kinds.
    if (LooksLikeTga(d)) return ImageFormat::Tga;
    if (LooksLikeWbmp(d)) return ImageFormat::Wbmp;
    return ImageFormat::Unknown;
}

}  // namespace lumetra::codecs
