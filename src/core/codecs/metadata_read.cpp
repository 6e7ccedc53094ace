#include "core/codecs/metadata_read.h"

#include "core/codecs/exif_entries.h"

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace lumetra::codecs {

void InitExiv2() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Exiv2 would print every oddity of a damaged file to stderr; the caller decides what to report.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
        Exiv2::enableBMFF(true);
    });
}

namespace {

// Exiv2 allocates a PNG chunk's declared length before it reads it, so one lying length costs gigabytes.
// Chunks are checked here first; a file with a chunk running past its end is handed over cut before
// that chunk, with an IEND appended so Exiv2 stops cleanly.
std::vector<uint8_t> SanePngPrefix(std::span<const uint8_t> data, bool& cut) {
    cut = false;
    size_t pos = 8;
    while (pos + 12 <= data.size()) {
        const uint32_t len = static_cast<uint32_t>(data[pos]) << 24 | static_cast<uint32_t>(data[pos + 1]) << 16 |
                             static_cast<uint32_t>(data[pos + 2]) << 8 | data[pos + 3];
        if (len > data.size() - pos - 12) break;
        if (std::memcmp(data.data() + pos + 4, "IEND", 4) == 0) return {};
        pos += 12 + static_cast<size_t>(len);
    }
    cut = true;
    static const uint8_t iend[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    std::vector<uint8_t> prefix(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(std::min(pos, data.size())));
    prefix.insert(prefix.end(), std::begin(iend), std::end(iend));
    return prefix;
}

// In a TIFF (and the camera formats built on TIFF) the first directory describes the file itself: its
// size, sample layout, compression, where its strips lie. Exiv2 reads those tags as EXIF, but they belong
// to that one file: written into another picture's EXIF they describe a picture that is not there, and
// they are no metadata the photographer gave. Only the descriptive tags of the first directory stay, with
// the EXIF, GPS and maker-note directories it points to; further pages and sub-images go.
bool IsStructureTag(uint16_t tag) {
    switch (tag) {
        case 0x00FE: case 0x00FF:                                     // (New)SubfileType
        case 0x0100: case 0x0101: case 0x0102: case 0x0103:           // size, BitsPerSample, Compression
        case 0x0106: case 0x0107: case 0x0108: case 0x0109:           // Photometric, Threshholding, Cell
        case 0x010A:                                                  // FillOrder
        case 0x0111: case 0x0115: case 0x0116: case 0x0117:           // strips, SamplesPerPixel
        case 0x0118: case 0x0119:                                     // Min/MaxSampleValue
        case 0x011C:                                                  // PlanarConfiguration
        case 0x0122: case 0x0123: case 0x0124: case 0x0125:           // GrayResponse, T4/T6Options
        case 0x012D: case 0x013D: case 0x0140:                        // TransferFunction, Predictor, ColorMap
        case 0x0142: case 0x0143: case 0x0144: case 0x0145:           // tiles
        case 0x014A:                                                  // SubIFDs
        case 0x0152: case 0x0153: case 0x0154: case 0x0155:           // ExtraSamples, SampleFormat, S*SampleValue
        case 0x015B:                                                  // JPEGTables
        case 0x0200: case 0x0201: case 0x0202: case 0x0203:           // old-style JPEG
        case 0x0205: case 0x0206: case 0x0207: case 0x0208: case 0x0209:
        case 0x0211: case 0x0212: case 0x0213: case 0x0214:           // YCbCr, ReferenceBlackWhite
        case 0x02BC: case 0x83BB: case 0x8649: case 0x8773:           // XMP, IPTC, Photoshop, ICC: read apart
            return true;
        default:
            return false;
    }
}

bool IsPictureDirectory(const std::string& group) {
    return group == "Image" || group == "Photo" || group == "GPSInfo" || group == "Iop" ||
           (group.rfind("Image", 0) != 0 && group.rfind("SubImage", 0) != 0 && group.rfind("SubThumb", 0) != 0 &&
            group != "Thumbnail");
}

void DropFileStructure(Exiv2::ExifData& exif) {
    for (auto it = exif.begin(); it != exif.end();) {
        const std::string group = it->groupName();
        if (!IsPictureDirectory(group) || (group == "Image" && IsStructureTag(it->tag())))
            it = exif.erase(it);
        else
            ++it;
    }
}

bool IsTiffContainer(ImageFormat format) { return format == ImageFormat::Tiff || format == ImageFormat::Raw; }

}  // namespace

Metadata ReadMetadata(std::span<const uint8_t> data, ImageFormat format) {
    Metadata m;
    std::vector<uint8_t> repaired;
    if (format == ImageFormat::Png) {
        bool cut = false;
        repaired = SanePngPrefix(data, cut);
        if (cut) data = repaired;
    }
    switch (format) {
        case ImageFormat::Png: case ImageFormat::Tiff: case ImageFormat::Raw: case ImageFormat::Psd:
        case ImageFormat::Jpeg2000: case ImageFormat::Webp: case ImageFormat::Jpeg: case ImageFormat::Heif:
            break;
        default:
            return m;  // formats without a metadata container
    }
    InitExiv2();
    if (!ExivReadsAsPicture(data)) return m;
    try {
        auto image = Exiv2::ImageFactory::open(data.data(), static_cast<long>(data.size()));
        if (!image.get()) return m;
        image->readMetadata();
        if (IsTiffContainer(format)) DropFileStructure(image->exifData());
        DropEntriesOfInvalidType(image->exifData());
        if (!image->exifData().empty()) {
            Exiv2::Blob blob;
            Exiv2::ExifParser::encode(blob, image->byteOrder() == Exiv2::invalidByteOrder ? Exiv2::littleEndian
                                                                                         : image->byteOrder(),
                                      image->exifData());
            m.exif.assign(blob.begin(), blob.end());
        }
        m.xmp = image->xmpPacket();
        if (!image->iptcData().empty()) {
            const Exiv2::DataBuf iptc = Exiv2::IptcParser::encode(image->iptcData());
            if (iptc.size_ > 0) m.iptc.assign(iptc.pData_, iptc.pData_ + iptc.size_);
        }
        if (image->iccProfileDefined()) {
            const Exiv2::DataBuf* icc = image->iccProfile();
            m.icc.assign(icc->pData_, icc->pData_ + icc->size_);
        }
    } catch (const Exiv2::AnyError&) {
        // Unreadable metadata leaves what was read so far; the picture itself may still be fine.
    } catch (const std::exception&) {
    }
    return m;
}

bool ExivReadsAsPicture(std::span<const uint8_t> data) {
    // Exiv2's image type numbers: jpeg 1, exv 2, crw 3, tiff (and dng, nef) 4, mrw 5, png 6, cr2 7, raf 8,
    // orf 9, gif 11, psd 12, tga 13, bmp 14, jp2 15, rw2 16, bmff 19, webp 23.
    static constexpr int kPictureTypes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 19, 23};
    int type = 0;
    try {
        type = Exiv2::ImageFactory::getType(data.data(), static_cast<long>(data.size()));
    } catch (const std::exception&) {
        return false;
    }
    for (int t : kPictureTypes)
        if (t == type) return true;
    return false;
}

bool ExifResolution(std::span<const uint8_t> exif, double& dpi_x, double& dpi_y) {
    if (exif.empty()) return false;
    InitExiv2();
    try {
        Exiv2::ExifData ed;
        Exiv2::ExifParser::decode(ed, exif.data(), static_cast<uint32_t>(exif.size()));
        const auto x = ed.findKey(Exiv2::ExifKey("Exif.Image.XResolution"));
        const auto y = ed.findKey(Exiv2::ExifKey("Exif.Image.YResolution"));
        if (x == ed.end() || y == ed.end() || x->count() == 0 || y->count() == 0) return false;
        double fx = x->toFloat(), fy = y->toFloat();
        if (!(fx > 0) || !(fy > 0) || fx > 1e6 || fy > 1e6) return false;
        const auto u = ed.findKey(Exiv2::ExifKey("Exif.Image.ResolutionUnit"));
        const long unit = u != ed.end() && u->count() > 0 ? u->toLong() : 2;
        if (unit == 3) {
            fx *= 2.54;
            fy *= 2.54;
        } else if (unit != 2) {
            return false;
        }
        dpi_x = fx;
        dpi_y = fy;
        return true;
    } catch (const std::exception&) {  // Exiv2 errors and allocation failures alike
        return false;
    }
}

}  // namespace lumetra::codecs
