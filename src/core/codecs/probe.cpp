/*
 * Finds a picture's format from its content and reads its header information, then fills in what
 * the format's own probe left empty: metadata, EXIF orientation and resolution. Probe maps the
 * file and passes the bytes to ProbeMemory, which wraps ProbeAny so that every standard exception
 * leaves as lumetra::Error. Probe then prefixes the file's path to the message. FormatName gives
 * the display name used in messages.
 */
#include "core/codecs/probe.h"

#include <new>
#include <string>

#include "core/codecs/decode_internal.h"
#include "core/codecs/format_detect.h"
#include "core/codecs/metadata_read.h"
#include "core/codecs/orientation.h"
#include "core/codecs/read_file_bytes.h"

namespace lumetra::codecs {

const char* FormatName(ImageFormat format) {
    switch (format) {
        case ImageFormat::Jpeg: return "JPEG";
        case ImageFormat::Png: return "PNG";
        case ImageFormat::Gif: return "GIF";
        case ImageFormat::Bmp: return "BMP";
        case ImageFormat::Tiff: return "TIFF";
        case ImageFormat::Tga: return "TGA";
        case ImageFormat::Pcx: return "PCX";
        case ImageFormat::Ico: return "ICO";
        case ImageFormat::Cur: return "CUR";
        case ImageFormat::Pnm: return "PNM";
        case ImageFormat::Wbmp: return "WBMP";
        case ImageFormat::Psd: return "PSD";
        case ImageFormat::Jpeg2000: return "JPEG 2000";
        case ImageFormat::Raw: return "Camera RAW";
        case ImageFormat::Heif: return "HEIF";
        case ImageFormat::Webp: return "WebP";
        // Unknown falls out of the switch to the same "unknown" that any value not listed here
        // gets.
        case ImageFormat::Unknown: break;
    }
    return "unknown";
}

namespace {

ImageInfo ProbeAny(std::span<const uint8_t> data) {
    using namespace detail;
    // The format comes from the bytes alone, whatever the file's extension says.
    const ImageFormat format = DetectFormat(data);
    ImageInfo info;
    switch (format) {
        case ImageFormat::Jpeg: info = ProbeJpeg(data); break;
        case ImageFormat::Png: info = ProbePng(data); break;
        case ImageFormat::Gif: info = ProbeGif(data); break;
        case ImageFormat::Bmp: info = ProbeBmp(data); break;
        case ImageFormat::Tiff: info = ProbeTiff(data); break;
        case ImageFormat::Tga: info = ProbeTga(data); break;
        case ImageFormat::Pcx: info = ProbePcx(data); break;
        case ImageFormat::Ico: case ImageFormat::Cur: info = ProbeIco(data); break;
        case ImageFormat::Pnm: info = ProbePnm(data); break;
        case ImageFormat::Wbmp: info = ProbeWbmp(data); break;
        case ImageFormat::Psd: info = ProbePsd(data); break;
        case ImageFormat::Jpeg2000: info = ProbeJpeg2000(data); break;
        case ImageFormat::Raw: info = ProbeRaw(data); break;
        case ImageFormat::Heif: info = ProbeHeif(data); break;
        case ImageFormat::Webp: info = ProbeWebp(data); break;
        // Content that matches no known format ends here, through Fail, with the message the user
        // sees.
        case ImageFormat::Unknown: Fail("The file is not a picture in a format that can be read.");
    }
    // Set after the probe, so any format a probe wrote is replaced by the detected one.
    info.format = format;
    // JPEG and HEIF fill their blocks from their own containers; the others go through Exiv2.
    if (info.metadata.empty() && format != ImageFormat::Jpeg && format != ImageFormat::Heif)
        info.metadata = ReadMetadata(data, format);
    // Only for formats where EXIF orientation applies; for the others, whatever the probe set
    // stays.
    if (ExifOrientationApplies(format)) info.orientation = ExifOrientation(info.metadata.exif);
    // EXIF resolution is used only when the header gave none on either axis. Both axes are then
    // replaced together, and only when ExifResolution succeeds; otherwise the header's values
    // stay.
    if (info.dpi_x <= 0 || info.dpi_y <= 0) {
        double x = 0, y = 0;
        if (ExifResolution(info.metadata.exif, x, y)) {
            info.dpi_x = x;
            info.dpi_y = y;
        }
    }
    return info;
}

}  // namespace

ImageInfo ProbeMemory(std::span<const uint8_t> data) {
    try {
        // Error is rethrown as it is, so its message is not wrapped a second time.
        return ProbeAny(data);
    } catch (const Error&) {
        throw;
    } catch (const std::bad_alloc&) {
        // Running out of memory and any other standard exception are turned into Error, so callers
        // handle a single type.
        throw Error("Not enough memory to read the picture's header.");
    } catch (const std::exception& e) {
        throw Error(std::string("The picture's header cannot be read (") + e.what() + ").");
    }
}

ImageInfo Probe(const std::filesystem::path& path) {
    // Constructed outside the try, so the errors it throws (which already name the path) are not
    // prefixed again; the mapping stays alive while the probe reads it.
    FileBytes file(path);
    try {
        return ProbeMemory(file.bytes());
    } catch (const Error& e) {
        // For example: Cannot read "a.png": The file is not a picture in a format that can be
        // read.
        throw Error("Cannot read \"" + path.string() + "\": " + e.what());
    }
}

}  // namespace lumetra::codecs
