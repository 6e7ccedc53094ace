// JPEG: headers and metadata from our own marker walk (no entropy decoding), pixels through libjpeg-turbo
// straight into the BGR rows of the Bitmap, with DCT scaling for reduced decodes.

#include <turbojpeg.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/codecs/decode_internal.h"

namespace lumetra::codecs::detail {
namespace {

struct JpegHeader {
    int width = 0, height = 0, components = 0, precision = 8;
    bool adobe = false;  // an Adobe APP14 marker: CMYK is stored inverted
    int jfif_units = 0, jfif_x = 0, jfif_y = 0;
    int quality = 0;
    size_t scan_start = 0;  // offset of the first scan's entropy-coded data
    size_t stray_bytes = 0;  // bytes between segments that belong to none, passed over as libjpeg does
};

const uint8_t kStdLuminance[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                   14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                   18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                   49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

// The IJG quality whose scaled standard luminance table is closest to the stored one.
int EstimateQuality(const int* table) {
    int64_t sum = 0;
    for (int i = 0; i < 64; ++i) sum += table[i];
    int best = 0;
    int64_t best_diff = INT64_MAX;
    for (int q = 1; q <= 100; ++q) {
        const int scale = q < 50 ? 5000 / q : 200 - 2 * q;
        int64_t s = 0;
        for (int i = 0; i < 64; ++i) s += std::clamp((kStdLuminance[i] * scale + 50) / 100, 1, 255);
        const int64_t diff = s > sum ? s - sum : sum - s;
        if (diff < best_diff) {
            best_diff = diff;
            best = q;
        }
    }
    return best;
}

JpegHeader WalkMarkers(std::span<const uint8_t> data, Metadata* metadata);

// Walks the markers up to the first scan. Metadata blocks go into `metadata` when it is given.
JpegHeader ReadHeader(std::span<const uint8_t> data, Metadata* metadata) {
    try {
        return WalkMarkers(data, metadata);
    } catch (const Error& e) {
        Fail(std::string("The JPEG file is damaged or truncated (") + e.what() + ")");
    }
}

JpegHeader WalkMarkers(std::span<const uint8_t> data, Metadata* metadata) {
    JpegHeader h;
    ByteReader r(data, 2);
    bool have_frame = false;
    std::map<int, std::vector<uint8_t>> icc_chunks;
    for (;;) {
        // Some cameras leave a few bytes between segments. libjpeg passes over anything up to the next
        // 0xFF that starts a marker (0xFF 0x00 included) with a warning, and so does this walk.
        uint8_t marker = 0;
        for (;;) {
            while (r.u8() != 0xFF) ++h.stray_bytes;
            do marker = r.u8();
            while (marker == 0xFF);
            if (marker != 0x00) break;
            h.stray_bytes += 2;
        }
        if (marker == 0xD9) break;                                         // EOI
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        const uint16_t len = r.be16();
        if (len < 2) Fail("a marker segment is too short");
        ByteReader seg(r.bytes(len - 2u));
        const size_t n = seg.size();
        auto has_prefix = [&](const char* p, size_t pl) {
            return n >= pl && std::equal(p, p + pl, reinterpret_cast<const char*>(seg.bytes(0).data()));
        };
        if ((marker >= 0xC0 && marker <= 0xCF) && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            h.precision = seg.u8();
            h.height = seg.be16();
            h.width = seg.be16();
            h.components = seg.u8();
            have_frame = true;
        } else if (marker == 0xDB) {
            while (!seg.at_end()) {
                const uint8_t pq_tq = seg.u8();
                int table[64];
                for (int& v : table) v = (pq_tq >> 4) ? seg.be16() : seg.u8();
                if ((pq_tq & 15) == 0 && h.quality == 0) h.quality = EstimateQuality(table);
            }
        } else if (marker == 0xE0 && has_prefix("JFIF\0", 5)) {
            if (n >= 12) {
                seg.skip(7);
                h.jfif_units = seg.u8();
                h.jfif_x = seg.be16();
                h.jfif_y = seg.be16();
            }
        } else if (marker == 0xEE && has_prefix("Adobe", 5)) {
            h.adobe = true;
        } else if (metadata && marker == 0xE1 && has_prefix("Exif\0", 5) && n > 6) {
            if (metadata->exif.empty()) {
                seg.skip(6);
                auto rest = seg.bytes(seg.remaining());
                metadata->exif.assign(rest.begin(), rest.end());
            }
        } else if (metadata && marker == 0xE1 && has_prefix("http://ns.adobe.com/xap/1.0/\0", 29)) {
            if (metadata->xmp.empty()) {
                seg.skip(29);
                auto rest = seg.bytes(seg.remaining());
                metadata->xmp.assign(rest.begin(), rest.end());
            }
        } else if (metadata && marker == 0xE2 && has_prefix("ICC_PROFILE\0", 12) && n >= 14) {
            seg.skip(12);
            const int seq = seg.u8();
            seg.u8();
            auto rest = seg.bytes(seg.remaining());
            icc_chunks[seq].assign(rest.begin(), rest.end());
        } else if (metadata && marker == 0xED && has_prefix("Photoshop 3.0\0", 14)) {
            // Image resource blocks; 0x0404 holds the IPTC-IIM records.
            seg.skip(14);
            while (seg.remaining() >= 12) {
                if (seg.be32() != 0x3842494D) break;  // "8BIM"
                const uint16_t id = seg.be16();
                const uint8_t name_len = seg.u8();
                seg.skip(name_len + ((name_len + 1) % 2));
                const uint32_t size = seg.be32();
                if (size > seg.remaining()) break;
                auto block = seg.bytes(size);
                if (size % 2 && !seg.at_end()) seg.skip(1);
                if (id == 0x0404 && metadata->iptc.empty()) metadata->iptc.assign(block.begin(), block.end());
            }
        } else if (marker == 0xDA) {
            h.scan_start = r.pos();
            break;  // first scan: everything after is entropy-coded data
        }
    }
    if (!have_frame) Fail("no frame header");
    if (metadata)
        for (auto& [seq, chunk] : icc_chunks) metadata->icc.insert(metadata->icc.end(), chunk.begin(), chunk.end());
    return h;
}

// Whether the data after the first scan holds the end-of-image marker. Entropy-coded data stuffs every 0xFF
// byte (0xFF 0x00) and restart markers are 0xFF 0xD0 … 0xD7, so 0xFF 0xD9 there can only be the real end; a
// file cut short lacks it. Data after the end (camera trailers, a second picture) is searched backwards
// from the file's end, where the marker normally stands.
bool HasEndOfImage(std::span<const uint8_t> data, size_t scan_start) {
    for (size_t i = data.size(); i >= scan_start + 2; --i)
        if (data[i - 1] == 0xD9 && data[i - 2] == 0xFF) return true;
    return false;
}

struct TjDeleter {
    void operator()(void* h) const { tjDestroy(h); }
};

}  // namespace

void ReadJpegMetadata(std::span<const uint8_t> data, Metadata& metadata) { ReadHeader(data, &metadata); }

ImageInfo ProbeJpeg(std::span<const uint8_t> data) {
    ImageInfo info;
    const JpegHeader h = ReadHeader(data, &info.metadata);
    info.width = h.width;
    info.height = h.height;
    info.bits_per_sample = h.precision;
    info.samples_per_pixel = h.components;
    info.jpeg_quality = h.quality;
    if (h.stray_bytes > 0)
        info.warnings.push_back(std::to_string(h.stray_bytes) + " stray byte(s) between its segments were passed over");
    if (h.jfif_units == 1 && h.jfif_x > 0 && h.jfif_y > 0) {
        info.dpi_x = h.jfif_x;
        info.dpi_y = h.jfif_y;
    } else if (h.jfif_units == 2 && h.jfif_x > 0 && h.jfif_y > 0) {
        info.dpi_x = h.jfif_x * 2.54;
        info.dpi_y = h.jfif_y * 2.54;
    }
    return info;
}

DecodedImage DecodeJpeg(std::span<const uint8_t> data, const DecodeOptions& options) {
    const JpegHeader header = ReadHeader(data, nullptr);
    // libjpeg pads a picture whose data ends early with grey and only warns; that is a damaged photo, not
    // a picture to watermark.
    if (!HasEndOfImage(data, header.scan_start))
        Fail("The JPEG file is damaged or truncated (its picture data ends early).");
    std::unique_ptr<void, TjDeleter> tj(tjInitDecompress());
    if (!tj) Fail("The JPEG decoder could not start.");
    int w = 0, h = 0, subsamp = 0, colorspace = 0;
    auto ok = [&](int rc) {
        // Warnings (stray bytes between segments, a truncated scan) leave a usable picture, as in every viewer.
        return rc == 0 || tjGetErrorCode(tj.get()) == TJERR_WARNING;
    };
    if (!ok(tjDecompressHeader3(tj.get(), data.data(), static_cast<unsigned long>(data.size()), &w, &h, &subsamp,
                                &colorspace)))
        Fail(std::string("The JPEG file is damaged or truncated (") + tjGetErrorStr2(tj.get()) + ").");
    CheckPictureSize(w, h, options);

    // The smallest DCT scale whose result still covers the target, so the caller only ever shrinks.
    int out_w = w, out_h = h;
    if (options.target_width > 0 && options.target_height > 0) {
        int count = 0;
        const tjscalingfactor* factors = tjGetScalingFactors(&count);
        for (int i = 0; i < count; ++i) {
            const tjscalingfactor f = factors[i];
            if (f.num > f.denom) continue;
            const int sw = TJSCALED(w, f), sh = TJSCALED(h, f);
            if (sw >= std::min(options.target_width, w) && sh >= std::min(options.target_height, h) &&
                static_cast<int64_t>(sw) * sh < static_cast<int64_t>(out_w) * out_h) {
                out_w = sw;
                out_h = sh;
            }
        }
    }

    DecodedImage image = NewPicture(out_w, out_h, false, options);
    const int flags = TJFLAG_LIMITSCANS;
    if (colorspace == TJCS_CMYK || colorspace == TJCS_YCCK) {
        std::vector<uint8_t> cmyk(static_cast<size_t>(out_w) * 4 * static_cast<size_t>(out_h));
        if (!ok(tjDecompress2(tj.get(), data.data(), static_cast<unsigned long>(data.size()), cmyk.data(), out_w,
                              out_w * 4, out_h, TJPF_CMYK, flags)))
            Fail(std::string("The JPEG file is damaged or truncated (") + tjGetErrorStr2(tj.get()) + ").");
        for (int y = 0; y < out_h; ++y) {
            const uint8_t* s = cmyk.data() + static_cast<size_t>(y) * out_w * 4;
            uint8_t* d = image.bitmap.row(y);
            for (int x = 0; x < out_w; ++x, s += 4, d += 3) {
                // Adobe writes inverted CMYK: a stored value of 255 is no ink.
                const int c = header.adobe ? s[0] : 255 - s[0], m = header.adobe ? s[1] : 255 - s[1];
                const int yy = header.adobe ? s[2] : 255 - s[2], k = header.adobe ? s[3] : 255 - s[3];
                d[0] = static_cast<uint8_t>((yy * k + 127) / 255);
                d[1] = static_cast<uint8_t>((m * k + 127) / 255);
                d[2] = static_cast<uint8_t>((c * k + 127) / 255);
            }
        }
    } else {
        if (!ok(tjDecompress2(tj.get(), data.data(), static_cast<unsigned long>(data.size()), image.bitmap.Bits,
                              out_w, image.bitmap.RowInc, out_h, TJPF_BGR, flags)))
            Fail(std::string("The JPEG file is damaged or truncated (") + tjGetErrorStr2(tj.get()) + ").");
    }
    return image;
}

}  // namespace lumetra::codecs::detail
