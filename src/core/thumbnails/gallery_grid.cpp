/*
 * Lays out the template gallery as a grid of 66-pixel squares at fixed 73 × 66 pitches, and lists
 * and names its picture files. The column count from GalleryColumnsFor feeds the square origins,
 * grid height and hit test, which each clamp it to at least one so it never divides by zero.
 * GalleryFiles filters directory entries through GalleryAcceptsExtension; GalleryAddedName leaves
 * the check for names in use to the caller.
 */
#include "core/thumbnails/gallery_grid.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <system_error>

namespace lumetra::thumbnails {

namespace fs = std::filesystem;

int GalleryColumnsFor(int width) {
    // Every square whose right edge (73·c + 9 + 66) lies within the width.
    const int last_edge = 9 + 66;
    // Example: width 440 gives (440 − 75) div 73 + 1 = 6; anything narrower than 75 still gets one
    // column.
    return width < last_edge ? 1 : (width - last_edge) / kGalleryColumnPitch + 1;
}

IntPoint GallerySquareOrigin(int index, int columns) {
    columns = std::max(columns, 1);
    return IntPoint{kGalleryColumnPitch * (index % columns) + 9, kGalleryRowPitch * (index / columns) + 4};
}

int GalleryGridHeight(int count, int columns) {
    columns = std::max(columns, 1);
    // Rows round up: 7 pictures in 6 columns take 2 rows, so the height is 2 · 66 + 18 = 150.
    const int rows = count / columns + (count % columns != 0 ? 1 : 0);
    return rows * kGalleryRowPitch + 18;
}

int GalleryHitTest(int x, int y, int count, int columns) {
    columns = std::max(columns, 1);
    if (x < 0 || y < 0) return -1;
    const int column = (x - 20) / kGalleryColumnPitch;  // truncates toward zero: x 0 … 92 is column 0
    if (column >= columns) return -1;
    // Example with six columns: (100, 70) gives column 80 div 73 = 1 and row 1, so index 7; an
    // index at or past count gives −1.
    const int index = (y / kGalleryRowPitch) * columns + column;
    return index < count ? index : -1;
}

bool GalleryAcceptsExtension(std::string_view extension) {
    static constexpr std::array<std::string_view, 48> kAccepted = {
        "tif",  "gif",  "jpg",  "pcx",  "bmp",   "ico", "cur", "png", "dcm", "wmf", "emf", "tga",
        "pxm",  "wbmp", "jp2",  "j2k",  "dcx",   "crw", "psd", "jpeg", "jpe", "dib", "tiff", "fax",
        "g3n",  "g3f",  "dic",  "targa", "vda",  "icb", "vst", "ppm", "pgm", "jpc", "cr2", "nef",
        "raw",  "pef",  "raf",  "x3f",  "bay",   "orf", "srf", "mrw", "dcr", "webp", "heic", "pnm"};
    // Only one leading dot is dropped, so both path::extension() output and bare extensions match.
    if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
    if (extension.empty()) return false;
    std::string lower(extension);
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return std::find(kAccepted.begin(), kAccepted.end(), lower) != kAccepted.end();
}

std::vector<fs::path> GalleryFiles(const std::vector<fs::path>& folders) {
    std::vector<fs::path> all;
    for (const fs::path& folder : folders) {
        std::error_code ec;
        std::vector<fs::path> here;
        // A folder that cannot be opened sets ec and adds nothing; an error while stepping ends
        // that folder with the files found so far.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code type_ec;
            if (!it->is_regular_file(type_ec)) continue;
            if (GalleryAcceptsExtension(it->path().extension().string())) here.push_back(it->path());
        }
        std::sort(here.begin(), here.end());
        all.insert(all.end(), here.begin(), here.end());
    }
    return all;
}

std::string GalleryAddedName(size_t listed, const fs::path& chosen, const std::function<bool(const std::string&)>& taken) {
    const std::string extension = chosen.extension().string();
    for (size_t n = listed + 1;; ++n) {
        char digits[24];
        // listed 4 gives "05" followed by the extension with its dot, e.g. "05.jpg"; from 100 on
        // the number just has more digits.
        std::snprintf(digits, sizeof digits, "%02zu", n);
        std::string name = digits + extension;
        if (!taken(name)) return name;
    }
}

}  // namespace lumetra::thumbnails
