#pragma once
// Frame textures and patterns decoded once per file and preview scale. A composition reads them at every
// redraw; the cache keeps the pictures ready, keyed by the path, the file's modification time and the scale,
// so a file changed on disk is read again. A renderer owns one; batch workers each own theirs.

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

#include "core/imaging/bitmap.h"
#include "core/layers/picture_reader.h"

namespace lumetra::layers {

// A pattern frame: its colours and its opacity as grey (white opaque).
struct PatternPicture {
    Bitmap map;
    Bitmap mask;
};

class PictureCache {
public:
    // The texture at `path` flattened onto white and scaled by (scale_x, scale_y). Throws like the reader.
    std::shared_ptr<const Bitmap> Texture(const PictureReader& reader, const std::filesystem::path& path,
                                            double scale_x, double scale_y);
    // The pattern at `path`, or null when the picture has no transparency (such files are not patterns).
    std::shared_ptr<const PatternPicture> Pattern(const PictureReader& reader, const std::filesystem::path& path);

    // Pictures built from a texture for one image size and record (the tiled texture with its lines, the
    // shape's mask), kept under `key` beside the texture they come from: a redraw with the same inputs reuses
    // them. `make` builds the value when it is not kept.
    template <class T, class Make>
    std::shared_ptr<const T> Derived(const PictureReader& reader, const std::filesystem::path& path,
                                     const std::string& key, Make&& make) {
        const Key k = MakeKey(reader, 2, path.string() + '\n' + key, 1.0, 1.0);
        {
            std::lock_guard lock(mutex_);
            if (auto it = derived_.find(k); it != derived_.end()) return std::static_pointer_cast<const T>(it->second);
        }
        std::shared_ptr<const T> value = std::make_shared<const T>(make());
        std::lock_guard lock(mutex_);
        MakeRoom();
        // Derived pictures are image-sized: only the latest two are kept.
        if (derived_.size() >= 2) derived_.clear();
        derived_[k] = value;
        return value;
    }

    void Clear();
    size_t size() const;

private:
    // Reader, kind (0 texture, 1 pattern), path, modification time, scales.
    using Key = std::tuple<const PictureReader*, int, std::string, int64_t, double, double>;
    // The modification time is that of `path`; a derived key carries more text after a line break.
    static Key MakeKey(const PictureReader& reader, int kind, const std::string& path, double sx, double sy);
    void MakeRoom();

    mutable std::mutex mutex_;
    std::map<Key, std::shared_ptr<const Bitmap>> textures_;
    std::map<Key, std::shared_ptr<const PatternPicture>> patterns_;
    std::map<Key, std::shared_ptr<const void>> derived_;
};

}  // namespace lumetra::layers
