#pragma once
// Frame textures and patterns decoded once per file and preview scale. A composition reads them at every
// redraw; the cache keeps the pictures ready, keyed by the path, the file's modification time and the scale,
// so a file changed on disk is read again. A renderer owns one; batch workers each own theirs.

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "core/imaging/fast_bmp.h"
#include "core/layers/picture_reader.h"

namespace lumetra::layers {

// A pattern frame: its colours and its opacity as grey (white opaque).
struct PatternPicture {
    TFastBMP map;
    TFastBMP mask;
};

class PictureCache {
public:
    // The texture at `path` flattened onto white and scaled by (scale_x, scale_y). Throws like the reader.
    std::shared_ptr<const TFastBMP> Texture(const PictureReader& reader, const std::filesystem::path& path,
                                            double scale_x, double scale_y);
    // The pattern at `path`, or null when the picture has no transparency (such files are not patterns).
    std::shared_ptr<const PatternPicture> Pattern(const PictureReader& reader, const std::filesystem::path& path);

    void Clear();
    size_t size() const;

private:
    // Reader, kind (0 texture, 1 pattern), path, modification time, scales.
    using Key = std::tuple<const PictureReader*, int, std::string, int64_t, double, double>;
    static Key MakeKey(const PictureReader& reader, int kind, const std::filesystem::path& path, double sx,
                       double sy);
    void MakeRoom();

    mutable std::mutex mutex_;
    std::map<Key, std::shared_ptr<const TFastBMP>> textures_;
    std::map<Key, std::shared_ptr<const PatternPicture>> patterns_;
};

}  // namespace lumetra::layers
