#pragma once
// Collecting photos for a batch: which files are accepted, what is read about each (header and metadata only,
// never the pixels) and the facts that placeholders and rename patterns use.

#include <filesystem>
#include <string>
#include <vector>

#include "core/codecs/exif_record.h"
#include "core/layers/photo_facts.h"

namespace lumetra::batch {

// The accepted file types, as one mask text.
inline constexpr const char* kAcceptedMask =
    "*.BMP;*.JPG;*.JPEG;*.JP2;*.GIF;*.TGA;*.PNG;*.TIF;*.TIFF;*.PSD;*.PCX;*.ICO;*.CUR;*.PXM;*.WBMP;*.CRW;*.RAW";

// The extension (with its dot, upper-cased) occurs in the mask. A plain substring test, so ".JP" passes too;
// a name without an extension never does.
bool AcceptedExtension(const std::filesystem::path& path);

struct PhotoEntry {
    std::string name;       // file name with its extension
    std::string type;       // extension without the dot, upper case
    std::string size_text;  // "4000 x 3000"
    std::filesystem::path path;
    std::string date_text;  // "yyyy-mm-dd hh:mm:ss"
    codecs::TMyExif exif;

    layers::PhotoFacts Facts() const { return {name, size_text, date_text, exif}; }
};

class PhotoList {
public:
    // Adds one file: accepted by extension, not yet in the list (letter case ignored), and a header that
    // reads with a width and height above 0. Returns false (and says why in `reason`) otherwise.
    bool AddFile(const std::filesystem::path& path, std::string* reason = nullptr);

    // Adds the files of a folder, hidden entries (names starting with ".") skipped, in name order; with
    // `recursive` the sub-folders too. Returns how many were added.
    size_t AddFolder(const std::filesystem::path& folder, bool recursive = false);

    const std::vector<PhotoEntry>& entries() const { return entries_; }
    size_t size() const { return entries_.size(); }

private:
    std::vector<PhotoEntry> entries_;
};

}  // namespace lumetra::batch
