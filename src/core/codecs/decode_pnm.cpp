// Netpbm: P1/P4 bitmaps, P2/P5 grey maps and P3/P6 pixmaps, with any maximum value up to 65535.

#include <string>

#include "core/codecs/decode_internal.h"

namespace lumetra::codecs::detail {
namespace {

bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Reads one decimal number, skipping white space and comments.
uint32_t ReadNumber(ByteReader& r) {
    // Leading white space and comments are skipped before the number. Reaching the end first is an
    // error.
    for (;;) {
        if (r.at_end()) Fail("The PNM file is truncated.");
        // Peeks at the next byte without consuming it. The at_end test above guarantees there is
        // one.
        const uint8_t c = r.bytes(0).data()[0];
        if (IsSpace(c)) {
            r.skip(1);
        } else if (c == '#') {
            // A comment runs up to and including its newline, or to the end of the data.
            while (!r.at_end() && r.u8() != '\n') {
            }
        } else {
            break;
        }
    }
    // Digits are gathered in 64 bits, so ten digits cannot overflow before the check. The first
    // non-digit is left unread.
    uint64_t v = 0;
    int digits = 0;
    while (!r.at_end()) {
        const uint8_t c = r.bytes(0).data()[0];
        if (c < '0' || c > '9') break;
        r.skip(1);
        v = v * 10 + static_cast<unsigned>(c - '0');
        // For example, "4294967296" has only ten digits but exceeds 32 bits, so it is rejected.
        if (++digits > 10 || v > 0xFFFFFFFFu) Fail("The PNM file is damaged (a number is too large).");
    }
    if (digits == 0) Fail("The PNM file is damaged (a number is missing).");
    return static_cast<uint32_t>(v);
}

struct PnmHeader {
    int kind;  // 1..6
    uint32_t width, height, maxval;
    size_t data_at;
};

PnmHeader ReadPnmHeader(std::span<const uint8_t> data) {
    ByteReader r(data, 1);
    PnmHeader h{};
    // Kind is the digit after 'P', which was skipped by starting the reader at offset 1. Neither
    // character is validated here.
    h.kind = r.u8() - '0';
    h.width = ReadNumber(r);
    h.height = ReadNumber(r);
    h.maxval = (h.kind == 1 || h.kind == 4) ? 1 : ReadNumber(r);
    // Maxval must lie between 1 and 65535, which also keeps the divisions in the scale function
    // away from zero.
    if (h.maxval == 0 || h.maxval > 65535) Fail("The PNM file has an invalid maximum value.");
    // Exactly one white-space byte separates the header from binary data.
    if (h.kind >= 4) {
        // ReadNumber leaves the byte after the maximum value unread, and this step consumes it.
        if (r.at_end() || !IsSpace(r.u8())) Fail("The PNM file is damaged (no separator after the header).");
    }
    h.data_at = r.pos();
    return h;
}

}  // namespace

ImageInfo ProbePnm(std::span<const uint8_t> data) {
    const PnmHeader h = ReadPnmHeader(data);
    ImageInfo info;
    // The 32-bit header values are clamped to fit the int fields of ImageInfo.
    info.width = static_cast<int>(std::min<uint32_t>(h.width, INT32_MAX));
    info.height = static_cast<int>(std::min<uint32_t>(h.height, INT32_MAX));
    info.samples_per_pixel = (h.kind == 3 || h.kind == 6) ? 3 : 1;
    // For example, maxval 1023 reports 16 bits per sample, and maxval 100 reports 8.
    info.bits_per_sample = h.maxval == 1 ? 1 : h.maxval > 255 ? 16 : 8;
    return info;
}

DecodedImage DecodePnm(std::span<const uint8_t> data, const DecodeOptions& options) {
    const PnmHeader h = ReadPnmHeader(data);
    CheckPictureSize(h.width, h.height, options);
    const int w = static_cast<int>(h.width), ht = static_cast<int>(h.height);
    DecodedImage image = NewPicture(w, ht, false, options);
    ByteReader r(data, h.data_at);
    const uint32_t maxval = h.maxval;
    const bool wide = maxval > 255;
    // Samples above maxval are clamped, then v·255/maxval is rounded. With maxval 1023, v = 512
    // gives (130560 + 511) / 1023 = 128.
    auto scale = [maxval](uint32_t v) {
        if (v > maxval) v = maxval;
        return static_cast<uint8_t>((static_cast<uint64_t>(v) * 255 + maxval / 2) / maxval);
    };
    // Kinds 1 to 3 are decimal text. Raw samples are big-endian 16-bit when maxval exceeds 255,
    // and single bytes otherwise.
    auto sample = [&]() -> uint32_t {
        if (h.kind <= 3) return ReadNumber(r);
        return wide ? r.be16() : r.u8();
    };
    if (h.kind == 4) {
        // Raw bitmap rows are padded to whole bytes, so width 10 takes 2 bytes. Plain formats are
        // not checked ahead of time, because their length varies.
        const uint64_t stride = (static_cast<uint64_t>(w) + 7) / 8;
        if (stride * static_cast<uint64_t>(ht) > r.remaining()) Fail("The PNM file is truncated.");
    } else if (h.kind >= 5) {
        const uint64_t need = static_cast<uint64_t>(w) * ht * (h.kind == 6 ? 3 : 1) * (wide ? 2 : 1);
        if (need > r.remaining()) Fail("The PNM file is truncated.");
    }
    for (int y = 0; y < ht; ++y) {
        BgrRow line = image.bitmap.Pixels[static_cast<size_t>(y)];
        if (h.kind == 4) {
            auto row = r.bytes((static_cast<uint64_t>(w) + 7) / 8);
            for (int x = 0; x < w; ++x) {
                // Bits are read most significant first, and a set bit is black.
                const uint8_t v = (row[static_cast<size_t>(x / 8)] >> (7 - x % 8)) & 1 ? 0 : 255;
                line[x] = {v, v, v};
            }
            continue;
        }
        for (int x = 0; x < w; ++x) {
            if (h.kind == 1) {
                // Plain bitmaps may pack digits without spaces: read one significant character.
                uint8_t c = 0;
                for (;;) {
                    c = r.u8();
                    if (c == '#') {
                        while (!r.at_end() && r.u8() != '\n') {
                        }
                    } else if (!IsSpace(c)) {
                        break;
                    }
                }
                if (c != '0' && c != '1') Fail("The PNM file is damaged (a bit is neither 0 nor 1).");
                const uint8_t v = c == '1' ? 0 : 255;
                line[x] = {v, v, v};
            } else if (h.kind == 2 || h.kind == 5) {
                const uint8_t v = scale(sample());
                line[x] = {v, v, v};
            } else {
                // Each declarator is sequenced in order, so red, green and blue are read in file
                // order before being stored as Bgr.
                const uint8_t red = scale(sample()), green = scale(sample()), blue = scale(sample());
                line[x] = {blue, green, red};
            }
        }
    }
    return image;
}

}  // namespace lumetra::codecs::detail
