#pragma once
// The desktop's shared thumbnail cache (the freedesktop.org thumbnail standard): PNG files in
// $XDG_CACHE_HOME/thumbnails (else ~/.cache/thumbnails), in a folder per size, named by the MD5 of the
// file's URI, carrying the URI and the file's modification time (Thumb::URI, Thumb::MTime, and Thumb::Size)
// so a changed file is never shown with an old picture. Other programs read what we write and the next start
// of ours reads it back instead of decoding the photo again.
//
// What we store is the picture our grid thumbnail is built from (ReadGridThumbnailSource: the EXIF
// thumbnail or the reduced decode, upright), unchanged, in the smallest folder that holds it: large (up to
// 256 × 256), x-large (512) or xx-large (1024), one entry per photo. Building the cell from the stored picture
// therefore gives the same bytes as building it from the photo at the grid size the entry was made for; a
// zoomed grid that needs more pixels than an entry holds reads the photo again and replaces the entry. Only a source larger than 1024 (a big picture of a type
// without reduced decoding) is stored fitted into 1024 × 1024; its cell is then built from that smaller
// picture. We read back only entries we wrote ourselves (Software key), because another program's picture
// is its own fit of the photo, not our source.

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <optional>
#include <string>
#include <string_view>

#include "core/imaging/bitmap.h"
#include "core/thumbnails/grid_thumbnail.h"

namespace lumetra::thumbnails {

// The MD5 of the bytes, as 32 lower-case hex digits.
std::string Md5Hex(std::string_view bytes);

// "file://" and the absolute path, every byte outside the URI's unreserved and path characters written as
// %XX (upper-case hex), as the desktop's file managers name files.
std::string FileUri(const std::filesystem::path& absolute_path);

// The cache's root folder for an environment: XDG_CACHE_HOME when it is an absolute path, else
// HOME/.cache; then "thumbnails". Empty when neither gives a folder.
std::filesystem::path DefaultThumbnailCacheRoot();

// The tEXt keys of a cache entry standing before its pixel data. Throws Error when the data is no PNG or a
// chunk runs past the end.
std::map<std::string, std::string> ThumbnailEntryKeys(std::span<const uint8_t> png);

// The value the Software key of our entries carries.
inline constexpr const char* kThumbnailSoftware = "Lumetra Studio";

class FreedesktopThumbnailCache {
public:
    explicit FreedesktopThumbnailCache(std::filesystem::path root = DefaultThumbnailCacheRoot());

    const std::filesystem::path& root() const { return root_; }

    // The file name (MD5 of the URI, ".png") of a photo's entry.
    static std::string EntryName(const std::filesystem::path& absolute_path);
    // Which folder a source of w × h goes to: "large", "x-large" or "xx-large".
    static const char* FolderFor(int w, int h);

    // The stored source picture for the photo, when an entry of ours exists whose URI, MTime and Size agree
    // with the photo as it is now. Empty otherwise (no entry, another program's, a stale or damaged one).
    Bitmap Read(const std::filesystem::path& photo) const;

    // Stores the source picture for the photo: written to a temporary file in the folder and renamed into
    // place, readable by the user only (0600; folders 0700). False when it could not be written (the photo
    // is gone, the cache is not writable); nothing half-written stays behind.
    bool Write(const std::filesystem::path& photo, const Bitmap& source) const;

private:
    std::filesystem::path root_;
};

// A photo's grid thumbnail of the given size, its source picture taken from the cache while our entry for the
// photo is current and large enough, else read from the photo and stored. The main window's grid and the editor's strip both read
// through here, so a photo is decoded once for both and for the next start. Without a cache (null), straight
// from the photo. A blank white picture for a file that cannot be read, like MakeGridThumbnail.
Bitmap GridThumbnailThroughCache(const std::filesystem::path& photo, const FreedesktopThumbnailCache* cache,
                                   ThumbnailSize size = {});

}  // namespace lumetra::thumbnails
