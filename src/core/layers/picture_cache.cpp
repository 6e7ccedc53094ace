/*
 * Each lookup searches its map under the mutex and, on a miss, decodes outside the lock before
 * storing, so two threads missing the same key both decode and the later store replaces the
 * earlier. Keys join the reader's address, a kind, the path, its modification time and the scales.
 * Once sixteen entries are held, all three maps are emptied together before the next store.
 */
#include "core/layers/picture_cache.h"

#include <system_error>

#include "core/imaging/rounding.h"

namespace lumetra::layers {

namespace {
// A design holds one texture and one pattern; a few scales (preview, full-size preview, output) each.
constexpr size_t kMaxEntries = 16;
}  // namespace

PictureCache::Key PictureCache::MakeKey(const PictureReader& reader, int kind, const std::string& path, double sx,
                                        double sy) {
    std::error_code ec;
    // Only the text before a line break names the file, so a derived key carries its texture's
    // time; a missing file gives stamp 0 instead of throwing.
    const auto time = std::filesystem::last_write_time(path.substr(0, path.find('\n')), ec);
    const int64_t stamp = ec ? 0 : static_cast<int64_t>(time.time_since_epoch().count());
    return {&reader, kind, path, stamp, sx, sy};
}

void PictureCache::MakeRoom() {
    if (textures_.size() + patterns_.size() + derived_.size() < kMaxEntries) return;
    textures_.clear();
    patterns_.clear();
    derived_.clear();
}

std::shared_ptr<const Bitmap> PictureCache::Texture(const PictureReader& reader, const std::filesystem::path& path,
                                                      double scale_x, double scale_y) {
    const Key key = MakeKey(reader, 0, path.string(), scale_x, scale_y);
    {
        std::lock_guard lock(mutex_);
        if (auto it = textures_.find(key); it != textures_.end()) return it->second;
    }
    Bitmap tex = FlattenedOnto(reader.Read(path), Bgr{255, 255, 255});
    // At scale 1 the flattened texture is kept as read; a scale of 0.25 on a 400 × 200 texture
    // gives 100 × 50.
    if (scale_x != 1.0 || scale_y != 1.0) {
        Bitmap scaled(RoundSat(tex.Width * scale_x), RoundSat(tex.Height * scale_y));
        tex.SmoothResize(scaled);
        tex = std::move(scaled);
    }
    auto picture = std::make_shared<const Bitmap>(std::move(tex));
    std::lock_guard lock(mutex_);
    MakeRoom();
    textures_[key] = picture;
    return picture;
}

std::shared_ptr<const PatternPicture> PictureCache::Pattern(const PictureReader& reader,
                                                            const std::filesystem::path& path) {
    const Key key = MakeKey(reader, 1, path.string(), 1.0, 1.0);
    {
        std::lock_guard lock(mutex_);
        if (auto it = patterns_.find(key); it != patterns_.end()) return it->second;
    }
    const codecs::DecodedImage read = reader.Read(path);
    std::shared_ptr<const PatternPicture> picture;
    // A picture without alpha is still stored, as a null pointer, so the file is not read again
    // until its modification time changes.
    if (read.has_alpha())
        picture = std::make_shared<const PatternPicture>(PatternPicture{Bitmap::CreateCopy(read.bitmap), AlphaAsGrey(read)});
    std::lock_guard lock(mutex_);
    MakeRoom();
    patterns_[key] = picture;
    return picture;
}

void PictureCache::Clear() {
    std::lock_guard lock(mutex_);
    textures_.clear();
    patterns_.clear();
    derived_.clear();
}

size_t PictureCache::size() const {
    std::lock_guard lock(mutex_);
    return textures_.size() + patterns_.size() + derived_.size();
}

}  // namespace lumetra::layers
