// JPEG output: libjpeg-turbo compresses straight from the buffer's BGR rows; the source's metadata is
// written as markers in the same pass (EXIF brought up to date with Exiv2, the other blocks as read).

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>
#include <sys/mman.h>

#include <exiv2/exif.hpp>
#include <exiv2/error.hpp>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "core/codecs/downscale.h"
#include "core/codecs/encode.h"
#include "core/codecs/exif_entries.h"
#include "core/base/error.h"
#include "core/imaging/rounding.h"

namespace lumetra::codecs {

namespace {

// A JPEG marker segment holds at most 65533 bytes after its length field.
constexpr size_t kMaxSegment = 65533;
constexpr char kExifPrefix[] = "Exif\0\0";                         // 6 bytes
constexpr char kXmpPrefix[] = "http://ns.adobe.com/xap/1.0/";        // + NUL: 29 bytes
constexpr char kPhotoshopPrefix[] = "Photoshop 3.0";                 // + NUL: 14 bytes
constexpr int kThumbWidth = 160, kThumbHeight = 120, kThumbQuality = 75;

struct ErrorMgr {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr c) {
    auto* e = reinterpret_cast<ErrorMgr*>(c->err);
    c->err->format_message(c, e->message);
    std::longjmp(e->jump, 1);
}
void OnMessage(j_common_ptr, int) {}  // warnings are not errors; nobody reads stderr of a batch run

struct Marker {
    int code;
    const uint8_t* data;
    unsigned size;
};

// Everything the compressor needs, in plain data: libjpeg reports errors by longjmp, so the frame that
// calls it holds no object with a destructor.
struct Job {
    const Bitmap* pic;
    int quality;
    uint8_t density_unit;
    uint16_t x_density, y_density;
    const Marker* markers;
    size_t marker_count;
    const uint8_t* icc;
    unsigned icc_size;
    std::vector<uint8_t>* out;
};

// The encoder writes straight into the vector handed back to the caller, whose room for the whole file is
// reserved up front: the file is neither copied nor started small and doubled, so each of its pages is
// touched once. The vector grows one step at a time as the encoder fills it, so the only bytes cleared
// twice are those of the last step. A step is an eighth of the room reserved, within these bounds, so that
// a small picture (an EXIF thumbnail, a web-sized photo) does not clear a quarter megabyte it never fills.
constexpr size_t kSmallestDestinationStep = size_t{16} << 10;
constexpr size_t kDestinationStep = size_t{256} << 10;

struct VectorDestination {
    jpeg_destination_mgr pub;
    std::vector<uint8_t>* out;
};

void GrowDestination(j_compress_ptr c) {
    auto* d = reinterpret_cast<VectorDestination*>(c->dest);
    const size_t used = d->out->size();
    const size_t step = std::clamp(d->out->capacity() / 8, kSmallestDestinationStep, kDestinationStep);
    try {
        d->out->resize(used + step);
    } catch (const std::bad_alloc&) {
        ERREXIT1(c, JERR_OUT_OF_MEMORY, 0);  // longjmps: nothing of this frame needs destroying
    }
    d->pub.next_output_byte = d->out->data() + used;
    d->pub.free_in_buffer = step;
}
void InitDestination(j_compress_ptr c) {
    reinterpret_cast<VectorDestination*>(c->dest)->out->clear();
    GrowDestination(c);
}
boolean EmptyDestination(j_compress_ptr c) {  // the whole step is full
    GrowDestination(c);
    return TRUE;
}
void TermDestination(j_compress_ptr c) {
    auto* d = reinterpret_cast<VectorDestination*>(c->dest);
    d->out->resize(d->out->size() - d->pub.free_in_buffer);
}

// Room for a file of `bytes`, without touching it. A photo-sized room is marked for huge pages (advice
// only), so that the encoder's writes fault a few times instead of once every 4 KiB.
void ReserveOutput(std::vector<uint8_t>& out, size_t bytes) {
    try {
        out.reserve(bytes);
    } catch (const std::bad_alloc&) {
        return;  // the vector grows as the encoder writes, and fails there if it must
    }
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
    const auto start = reinterpret_cast<uintptr_t>(out.data());
    const uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t last = (start + out.capacity()) & ~(kHugePage - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

bool Compress(Job& job, ErrorMgr& err) {
    jpeg_compress_struct cinfo;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.emit_message = OnMessage;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    VectorDestination dest{};
    dest.pub.init_destination = InitDestination;
    dest.pub.empty_output_buffer = EmptyDestination;
    dest.pub.term_destination = TermDestination;
    dest.out = job.out;
    cinfo.dest = &dest.pub;
    cinfo.image_width = static_cast<JDIMENSION>(job.pic->Width);
    cinfo.image_height = static_cast<JDIMENSION>(job.pic->Height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, job.quality, TRUE);
    cinfo.density_unit = job.density_unit;
    cinfo.X_density = job.x_density;
    cinfo.Y_density = job.y_density;
    jpeg_start_compress(&cinfo, TRUE);
    for (size_t i = 0; i < job.marker_count; ++i)
        jpeg_write_marker(&cinfo, job.markers[i].code, job.markers[i].data, job.markers[i].size);
    if (job.icc) jpeg_write_icc_profile(&cinfo, job.icc, job.icc_size);
    JSAMPROW rows[16];
    while (cinfo.next_scanline < cinfo.image_height) {
        JDIMENSION n = 0;
        for (; n < 16 && cinfo.next_scanline + n < cinfo.image_height; ++n)
            rows[n] = reinterpret_cast<JSAMPROW>(job.pic->Pixels[cinfo.next_scanline + n]);
        jpeg_write_scanlines(&cinfo, rows, n);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

uint16_t Density(double dpi) { return static_cast<uint16_t>(std::clamp<int64_t>(Round(dpi), 1, 65535)); }

std::vector<uint8_t> WithPrefix(const char* prefix, size_t prefix_size, const uint8_t* data, size_t size) {
    std::vector<uint8_t> v(prefix, prefix + prefix_size);
    v.insert(v.end(), data, data + size);
    return v;
}

// IPTC records travel in JPEG inside a Photoshop image resource block (resource 0x0404).
std::vector<uint8_t> PhotoshopIptc(const std::vector<uint8_t>& iptc) {
    std::vector<uint8_t> v(kPhotoshopPrefix, kPhotoshopPrefix + sizeof kPhotoshopPrefix);
    const uint8_t head[] = {'8', 'B', 'I', 'M', 0x04, 0x04, 0, 0};  // type, id, empty even-padded name
    v.insert(v.end(), head, head + sizeof head);
    const uint32_t n = static_cast<uint32_t>(iptc.size());
    for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(n >> s));
    v.insert(v.end(), iptc.begin(), iptc.end());
    if (n % 2) v.push_back(0);
    return v;
}

std::vector<uint8_t> Thumbnail(const Bitmap& pic) {
    const double scale = std::min({1.0, static_cast<double>(kThumbWidth) / pic.Width,
                                   static_cast<double>(kThumbHeight) / pic.Height});
    const int cx = static_cast<int>(std::max<int64_t>(1, Round(pic.Width * scale)));
    const int cy = static_cast<int>(std::max<int64_t>(1, Round(pic.Height * scale)));
    JpegWriteParams p;
    p.quality = kThumbQuality;
    return EncodeJpeg(DownscaleArea(pic, cx, cy), p);
}

bool HoldsText(const Exiv2::Blob& blob, const std::string& text) {
    Exiv2::ExifData written;
    Exiv2::ExifParser::decode(written, blob.data(), static_cast<uint32_t>(blob.size()));
    for (const char* key : {"Exif.Image.ImageDescription", "Exif.Image.Copyright"}) {
        const auto it = written.findKey(Exiv2::ExifKey(key));
        if (it == written.end() || it->toString() != text) return false;
    }
    return true;
}

}  // namespace

std::vector<uint8_t> BuildOutputExif(const std::vector<uint8_t>& source, const Bitmap& pic,
                                     const JpegWriteParams& params) {
    if (source.empty() && !params.set_exif_text) return {};
    Exiv2::ExifData exif;
    Exiv2::ByteOrder order = Exiv2::littleEndian;
    if (!source.empty()) {
        try {
            order = Exiv2::ExifParser::decode(exif, source.data(), static_cast<uint32_t>(source.size()));
        } catch (const std::exception&) {
            // An EXIF block we cannot read is not carried: a damaged copy would only mislead readers.
            exif.clear();
        }
        if (order == Exiv2::invalidByteOrder) order = Exiv2::littleEndian;
        DropEntriesOfInvalidType(exif);
        if (exif.empty() && !params.set_exif_text) return {};
    }
    try {
        if (params.set_exif_text) {
            exif["Exif.Image.ImageDescription"] = params.exif_text;
            exif["Exif.Image.Copyright"] = params.exif_text;
        }
        // The block describes the picture it travels with, not the photo it was read from. Photos are
        // composed upright, so the picture's Orientation is always the normal one.
        if (params.always_orientation || exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation")) != exif.end())
            exif["Exif.Image.Orientation"] = static_cast<uint16_t>(1);
        exif["Exif.Photo.PixelXDimension"] = static_cast<uint32_t>(pic.Width);
        exif["Exif.Photo.PixelYDimension"] = static_cast<uint32_t>(pic.Height);
        if (params.dpi_x > 0 && params.dpi_y > 0) {
            // RATIONAL in EXIF is unsigned; a signed rational here would be a different type.
            exif["Exif.Image.XResolution"] = Exiv2::URational(static_cast<uint32_t>(Density(params.dpi_x)), 1);
            exif["Exif.Image.YResolution"] = Exiv2::URational(static_cast<uint32_t>(Density(params.dpi_y)), 1);
            exif["Exif.Image.ResolutionUnit"] = static_cast<uint16_t>(2);
        }
        Exiv2::ExifThumb thumb(exif);
        thumb.erase();
        if (params.thumbnail) {
            const std::vector<uint8_t> small = Thumbnail(pic);
            thumb.setJpegThumbnail(small.data(), static_cast<long>(small.size()));
        }

        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, order, exif);
        if (blob.size() + 6 > kMaxSegment) {
            // Too big for one segment even after Exiv2 dropped its large tags: the thumbnail goes first.
            thumb.erase();
            blob.clear();
            Exiv2::ExifParser::encode(blob, order, exif);
        }
        // Exiv2 leaves out large tags to make a block fit; losing the text asked for without a word (or the
        // whole block with it) would be a failure reported as success.
        if (params.set_exif_text && (blob.size() + 6 > kMaxSegment || !HoldsText(blob, params.exif_text)))
            throw Error("The EXIF text (" + std::to_string(params.exif_text.size()) +
                        " bytes, written as both description and copyright) does not fit in the 64 KB of EXIF "
                        "data a JPEG file can hold.");
        if (blob.size() + 6 > kMaxSegment) return {};
        return std::vector<uint8_t>(blob.begin(), blob.end());
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(std::string("Cannot write the EXIF data: ") + e.what());
    }
}

std::vector<uint8_t> EncodeJpeg(const Bitmap& pic, const JpegWriteParams& params) {
    if (pic.empty()) throw Error("Cannot write an empty picture as JPEG.");
    if (pic.Width > 65500 || pic.Height > 65500)
        throw Error("The picture is too large for JPEG (" + std::to_string(pic.Width) + " x " +
                    std::to_string(pic.Height) + " pixels; at most 65500 on a side).");

    std::vector<std::vector<uint8_t>> segments;
    std::vector<Marker> markers;
    const Metadata* meta = params.metadata;
    const std::vector<uint8_t> exif =
        BuildOutputExif(meta ? meta->exif : std::vector<uint8_t>{}, pic, params);
    if (!exif.empty()) {
        segments.push_back(WithPrefix(kExifPrefix, 6, exif.data(), exif.size()));
        markers.push_back({JPEG_APP0 + 1, nullptr, 0});
    }
    if (meta && !meta->xmp.empty() && meta->xmp.size() + sizeof kXmpPrefix <= kMaxSegment) {
        segments.push_back(WithPrefix(kXmpPrefix, sizeof kXmpPrefix,
                                      reinterpret_cast<const uint8_t*>(meta->xmp.data()), meta->xmp.size()));
        markers.push_back({JPEG_APP0 + 1, nullptr, 0});
    }
    if (meta && !meta->iptc.empty() && meta->iptc.size() + 40 <= kMaxSegment) {
        segments.push_back(PhotoshopIptc(meta->iptc));
        markers.push_back({JPEG_APP0 + 13, nullptr, 0});
    }
    for (size_t i = 0; i < markers.size(); ++i) {
        markers[i].data = segments[i].data();
        markers[i].size = static_cast<unsigned>(segments[i].size());
    }

    Job job{};
    job.pic = &pic;
    job.quality = std::clamp(params.quality, 1, 100);
    if (params.dpi_x > 0 && params.dpi_y > 0) {
        job.density_unit = 1;  // dots per inch
        job.x_density = Density(params.dpi_x);
        job.y_density = Density(params.dpi_y);
    } else {
        job.density_unit = 0;  // aspect ratio only
        job.x_density = job.y_density = 1;
    }
    job.markers = markers.data();
    job.marker_count = markers.size();
    if (meta && !meta->icc.empty()) {
        job.icc = meta->icc.data();
        job.icc_size = static_cast<unsigned>(meta->icc.size());
    }
    std::vector<uint8_t> out;
    ReserveOutput(out, static_cast<size_t>(pic.Width) * static_cast<size_t>(pic.Height) + 65536);
    job.out = &out;
    ErrorMgr err{};
    const bool ok = Compress(job, err);
    if (!ok) throw Error(std::string("Cannot encode the JPEG picture: ") + err.message);
    return out;
}

}  // namespace lumetra::codecs
