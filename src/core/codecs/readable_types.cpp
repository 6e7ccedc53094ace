/*
 * Holds the single list of readable picture types and derives everything else from it: the format
 * that a file name's extension names, and the "*.ext" patterns an open dialog shows. The list is
 * built once, on first use, and each lookup walks it in list order. When more than one type lists
 * an extension, the earliest type wins.
 */
#include "core/codecs/readable_types.h"

#include <cctype>

namespace lumetra::codecs {

const std::vector<ReadableType>& ReadableTypes() {
    // A function-local static is built on the first call only. Later calls return the same vector,
    // so references to it stay valid for the rest of the run.
    static const std::vector<ReadableType> types = {
        {"TIFF Bitmap", ImageFormat::Tiff, {"tif", "tiff"}},
        {"CompuServe Bitmap", ImageFormat::Gif, {"gif"}},
        {"JPEG Bitmap", ImageFormat::Jpeg, {"jpg", "jpeg", "jpe", "jfif"}},
        {"PaintBrush", ImageFormat::Pcx, {"pcx"}},
        {"Windows Bitmap", ImageFormat::Bmp, {"bmp", "dib"}},
        {"Windows Icon", ImageFormat::Ico, {"ico"}},
        {"Windows Cursor", ImageFormat::Cur, {"cur"}},
        {"Portable Network Graphics", ImageFormat::Png, {"png"}},
        {"Targa Bitmap", ImageFormat::Tga, {"tga"}},
        {"Wireless Bitmap", ImageFormat::Wbmp, {"wbmp"}},
        {"JPEG2000", ImageFormat::Jpeg2000, {"jp2", "j2k", "j2c", "jpc"}},
        {"WebP", ImageFormat::Webp, {"webp"}},
        {"HEIF / HEIC", ImageFormat::Heif, {"heic", "heif", "hif"}},
        {"AVIF", ImageFormat::Heif, {"avif"}},
        {"Camera RAW", ImageFormat::Raw, {"crw", "raw", "cr2", "cr3", "nef", "nrw", "arw", "srf", "sr2", "dng", "orf",
                                          "rw2", "raf", "pef", "srw", "x3f", "mrw", "3fr", "erf", "kdc", "dcr", "iiq",
                                          "rwl"}},
        {"Photoshop PSD", ImageFormat::Psd, {"psd"}},
        {"Portable Pixmap, GrayMap, BitMap", ImageFormat::Pnm, {"pxm", "pnm", "ppm", "pgm", "pbm"}},
    };
    return types;
}

ImageFormat FormatOfExtension(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    // An extension shorter than two characters is empty or a bare dot. For example, "photo." gives
    // ".", which names no type.
    if (ext.size() < 2) return ImageFormat::Unknown;
    ext.erase(0, 1);
    // Each byte goes through unsigned char, so bytes above 127 never reach std::tolower as
    // negative values. "IMG.JPG" becomes "jpg" and finds Jpeg.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const ReadableType& type : ReadableTypes())
        for (std::string_view e : type.extensions)
            if (e == ext) return type.format;
    return ImageFormat::Unknown;
}

std::string ExtensionPatterns(const ReadableType& type) {
    std::string patterns;
    for (std::string_view e : type.extensions) {
        // The separator goes only between patterns: {"tif", "tiff"} gives "*.tif;*.tiff".
        if (!patterns.empty()) patterns += ';';
        patterns += "*.";
        patterns += e;
    }
    return patterns;
}

std::string AllExtensionPatterns() {
    std::string patterns;
    for (const ReadableType& type : ReadableTypes()) {
        // Joins each type's patterns with the same ';', giving one flat list that begins
        // "*.tif;*.tiff;*.gif".
        if (!patterns.empty()) patterns += ';';
        patterns += ExtensionPatterns(type);
    }
    return patterns;
}

}  // namespace lumetra::codecs
