// The shared thumbnail cache: the standard's names and keys, entries that are ours and current only, and a
// cell built from the stored picture that is the same as the one built from the photo.

#include "core/thumbnails/freedesktop_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <zlib.h>

#include <cstring>
#include <fstream>

#include "../support/temp_dir.h"
#include "core/codecs/encode.h"
#include "core/codecs/read_file_bytes.h"
#include "core/source_edit/png_chunks.h"
#include "core/thumbnails/grid_thumbnail.h"

namespace lumetra::thumbnails {
namespace {

namespace fs = std::filesystem;
using lumetra::testing::TempDir;

// Compares three bytes per pixel row by row with memcmp, so a row's padding is never compared.
bool SamePixels(const Bitmap& a, const Bitmap& b) {
    if (a.Width != b.Width || a.Height != b.Height) return false;
    for (int y = 0; y < a.Height; ++y)
        if (std::memcmp(a.row(y), b.row(y), static_cast<size_t>(a.Width) * 3) != 0) return false;
    return true;
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Builds a PNG tEXt chunk from a key, a zero byte and a value. The chunk is a 4-byte big-endian
// length, the type and data, then a big-endian CRC-32.
std::vector<uint8_t> TextChunk(const std::string& key, const std::string& value) {
    std::string body = "tEXt" + key + '\0' + value;
    // PNG's length counts only the data, so the 4 type bytes are subtracted: "Software" with
    // "Other Program" gives 8 + 1 + 13 = 22.
    const uint32_t length = static_cast<uint32_t>(body.size() - 4);
    // The CRC covers the type and the data but not the length field, which is why it is computed
    // over `body`.
    const uint32_t crc = static_cast<uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    std::vector<uint8_t> out;
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(length >> (8 * i)));
    out.insert(out.end(), body.begin(), body.end());
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    return out;
}

TEST(FreedesktopCache, NamesFollowTheStandard) {
    EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Hex("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
    // A thousand bytes span several 64-byte MD5 blocks, so the padding must carry across block
    // boundaries.
    EXPECT_EQ(Md5Hex(std::string(1000, 'a')), "cabe45dcc9ae5b66ba86600cca6b8ba8");  // several blocks
    // The standard's own example.
    EXPECT_EQ(FreedesktopThumbnailCache::EntryName("/home/jens/photos/me.png"), "c6ee772d9e49320e97ec29a7eb5b1697.png");
    EXPECT_EQ(FileUri("/tmp/My Photos/été #1.jpg"), "file:///tmp/My%20Photos/%C3%A9t%C3%A9%20%231.jpg");
    // The folder follows the larger side: 160 fits the 256-pixel large size, 512 still fits
    // x-large, and 750 exceeds 512 and needs xx-large.
    EXPECT_STREQ(FreedesktopThumbnailCache::FolderFor(160, 120), "large");
    EXPECT_STREQ(FreedesktopThumbnailCache::FolderFor(300, 512), "x-large");
    EXPECT_STREQ(FreedesktopThumbnailCache::FolderFor(750, 500), "xx-large");
}

TEST(FreedesktopCache, RootFollowsTheEnvironment) {
    const char* old_xdg = std::getenv("XDG_CACHE_HOME");
    // The value is copied, because the pointer getenv returned may no longer be valid after
    // setenv.
    const std::string keep = old_xdg ? old_xdg : "";
    setenv("XDG_CACHE_HOME", "/x/cache", 1);
    EXPECT_EQ(DefaultThumbnailCacheRoot(), fs::path("/x/cache/thumbnails"));
    // A relative XDG_CACHE_HOME is ignored, so the root falls back to HOME/.cache/thumbnails.
    setenv("XDG_CACHE_HOME", "relative", 1);  // not absolute: ignored
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(DefaultThumbnailCacheRoot(), fs::path("/home/someone/.cache/thumbnails"));
    if (old_xdg) setenv("XDG_CACHE_HOME", keep.c_str(), 1); else unsetenv("XDG_CACHE_HOME");
}

TEST(FreedesktopCache, StoredSourceGivesTheSameCellAndOnlyWhileTheFileIsUnchanged) {
    TempDir dir;
    const fs::path photo = dir.Copy(fs::path(LUMETRA_TEST_DATA) / "photos" / "Canon_40D.jpg");
    FreedesktopThumbnailCache cache(dir / "cache");
    EXPECT_TRUE(cache.Read(photo).empty());

    const Bitmap source = ReadGridThumbnailSource(photo);
    ASSERT_FALSE(source.empty());
    ASSERT_TRUE(cache.Write(photo, source));
    const fs::path entry = dir / "cache" / FreedesktopThumbnailCache::FolderFor(source.Width, source.Height) /
                           FreedesktopThumbnailCache::EntryName(photo);
    ASSERT_TRUE(fs::exists(entry));
    struct stat st {};
    ASSERT_EQ(::stat(entry.c_str(), &st), 0);
    // Only the permission bits are compared. The entry is private to its owner (0600) and so is
    // the cache folder (0700).
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((dir / "cache").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const std::string bytes = ReadAll(entry);
    EXPECT_NE(bytes.find(std::string("Thumb::URI") + '\0' + FileUri(photo)), std::string::npos);
    EXPECT_NE(bytes.find(std::string("Thumb::MTime") + '\0'), std::string::npos);
    // Exactly one file in the entry's folder shows the write left no temporary file beside the
    // entry.
    EXPECT_EQ(std::distance(fs::directory_iterator(entry.parent_path()), {}), 1) << "no temporary file left";

    const Bitmap stored = cache.Read(photo);
    ASSERT_TRUE(SamePixels(stored, source));
    // A grid cell built from the stored picture must match one decoded straight from the photo, so
    // a cache hit never changes what is shown.
    EXPECT_TRUE(SamePixels(BuildGridThumbnail(stored), MakeGridThumbnail(photo)));

    // A changed file (another modification time) is never shown with the old picture.
    fs::last_write_time(photo, fs::last_write_time(photo) + std::chrono::seconds(5));
    EXPECT_TRUE(cache.Read(photo).empty());
    ASSERT_TRUE(cache.Write(photo, source));
    EXPECT_FALSE(cache.Read(photo).empty());
    const auto written_at = fs::last_write_time(photo);
    std::ofstream(photo, std::ios::app) << "more";  // and another size with the same time
    // The time is put back to `written_at`, so only the size differs from what the entry records,
    // and that alone invalidates it.
    fs::last_write_time(photo, written_at);
    EXPECT_TRUE(cache.Read(photo).empty());
}

TEST(FreedesktopCache, ThumbnailsReadThroughTheCacheAreTheDecodedOnes) {
    TempDir dir;
    const fs::path photo = dir.Copy(fs::path(LUMETRA_TEST_DATA) / "photos" / "Canon_40D.jpg");
    const fs::path unreadable = dir / "empty.jpg";
    // A one-byte file named like a JPEG, which cannot be decoded.
    std::ofstream(unreadable).put('x');
    FreedesktopThumbnailCache cache(dir / "cache");
    const Bitmap decoded = MakeGridThumbnail(photo);

    EXPECT_TRUE(SamePixels(GridThumbnailThroughCache(photo, &cache), decoded));  // decoded, then stored
    EXPECT_FALSE(cache.Read(photo).empty());
    EXPECT_TRUE(SamePixels(GridThumbnailThroughCache(photo, &cache), decoded));  // from the entry
    EXPECT_TRUE(SamePixels(GridThumbnailThroughCache(photo, nullptr), decoded));
    // For a file that cannot be decoded, the cache path gives the same result as decoding directly
    // and stores nothing.
    EXPECT_TRUE(SamePixels(GridThumbnailThroughCache(unreadable, &cache), MakeGridThumbnail(unreadable)));
    EXPECT_TRUE(cache.Read(unreadable).empty());
}

TEST(FreedesktopCache, AZoomedGridReplacesASmallEntryWithALargerOne) {
    TempDir dir;
    const fs::path photo = dir.Copy(fs::path(LUMETRA_TEST_DATA) / "photos" / "exif-org_canon-ixus.jpg");  // 640 × 480, EXIF thumbnail 160 × 120
    FreedesktopThumbnailCache cache(dir / "cache");
    const ThumbnailSize zoomed = GridThumbnailSizeAt(200);
    // At the usual grid size the photo's small embedded thumbnail is enough to store. The next
    // assertion shows it is too small for the zoomed size.
    ASSERT_FALSE(GridThumbnailThroughCache(photo, &cache).empty());  // the usual size stores the EXIF thumbnail
    const Bitmap small = cache.Read(photo);
    ASSERT_FALSE(SourceCoversThumbnail(small, zoomed));

    const Bitmap direct = MakeGridThumbnail(photo, zoomed);
    // 280 × 210 keeps the photo's 4:3 ratio.
    ASSERT_EQ(direct.Width, 280);
    ASSERT_EQ(direct.Height, 210);
    EXPECT_TRUE(SamePixels(GridThumbnailThroughCache(photo, &cache, zoomed), direct));
    const Bitmap large = cache.Read(photo);
    EXPECT_TRUE(SourceCoversThumbnail(large, zoomed));
    size_t entries = 0;
    for (const char* folder : {"large", "x-large", "xx-large"})
        entries += fs::exists(dir / "cache" / folder / FreedesktopThumbnailCache::EntryName(photo));
    // The same entry name is looked for in all three folders; only one may remain, so the larger
    // write replaced the small entry.
    EXPECT_EQ(entries, 1u) << "the smaller entry is gone";
    EXPECT_TRUE(SamePixels(GridThumbnailThroughCache(photo, &cache, zoomed), direct));  // from the larger entry
    // Back at the usual size the larger entry serves too: a full thumbnail of the usual size.
    const Bitmap usual = GridThumbnailThroughCache(photo, &cache);
    EXPECT_EQ(usual.Width, kGridThumbnailWidth);
    EXPECT_EQ(usual.Height, kGridThumbnailHeight);
}

TEST(FreedesktopCache, ForeignDamagedAndOversizedEntries) {
    TempDir dir;
    const fs::path photo = dir / "wide.png";
    {
        Bitmap pic(2000, 100);
        pic.Fill(Bgr{10, 20, 30});
        const auto png = codecs::EncodePng(pic, codecs::Depth::TrueColor, 0, 0);
        std::ofstream(photo, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    }
    FreedesktopThumbnailCache cache(dir / "cache");
    Bitmap source(2000, 100);
    source.Fill(Bgr{10, 20, 30});
    ASSERT_TRUE(cache.Write(photo, source));
    // Larger than the largest folder: fitted into 1024 × 1024.
    const Bitmap stored = cache.Read(photo);
    EXPECT_EQ(stored.Width, 1024);
    // Fitting 2000 × 100 into 1024 scales by 1024 / 2000, giving a height of 100 × 0.512 = 51.2,
    // rounded to 51.
    EXPECT_EQ(stored.Height, 51);
    const fs::path entry = dir / "cache" / "xx-large" / FreedesktopThumbnailCache::EntryName(photo);
    const std::string bytes = ReadAll(entry);

    // Another program's entry for the file, with the right URI, MTime and Size, is left to that program.
    {
        std::vector<uint8_t> texts;
        for (const auto& [k, v] : std::vector<std::pair<std::string, std::string>>{
                 {"Thumb::URI", FileUri(photo)}, {"Software", "Other Program"}}) {
            const auto c = TextChunk(k, v);
            texts.insert(texts.end(), c.begin(), c.end());
        }
        // The keys as found in our own entry, Software aside.
        for (const char* key : {"Thumb::MTime", "Thumb::Size"}) {
            // Copies the digits stored after each key in our own entry, so the foreign entry
            // carries the photo's MTime and Size.
            const size_t k = bytes.find(std::string(key) + '\0');
            ASSERT_NE(k, std::string::npos);
            const size_t v = k + std::strlen(key) + 1;
            size_t end = v;
            while (end < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[end]))) ++end;
            const auto c = TextChunk(key, bytes.substr(v, end - v));
            texts.insert(texts.end(), c.begin(), c.end());
        }
        // An entry with the right URI, MTime and Size differs from ours mainly by its Software
        // value. The test expects Read to refuse it.
        Bitmap pic(256, 13);
        const auto png = source_edit::InsertPngChunks(codecs::EncodePng(pic, codecs::Depth::TrueColor, 0, 0), texts);
        fs::remove(entry);
        std::ofstream(dir / "cache" / "large" / FreedesktopThumbnailCache::EntryName(photo), std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), png.size());
        EXPECT_TRUE(cache.Read(photo).empty());
        fs::remove(dir / "cache" / "large" / FreedesktopThumbnailCache::EntryName(photo));
    }
    // Damaged: cut in the middle, or no PNG at all.
    std::ofstream(entry, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
    EXPECT_TRUE(cache.Read(photo).empty());
    std::ofstream(entry, std::ios::binary | std::ios::trunc) << "not a png";
    EXPECT_TRUE(cache.Read(photo).empty());
    // A photo that is gone, or a cache that cannot be written: no entry, no failure.
    EXPECT_FALSE(cache.Write(dir / "missing.png", source));
    // The cache root sits under a regular file, so its folders can never be created and Write
    // reports failure.
    FreedesktopThumbnailCache blocked(photo / "cache");  // under a file
    EXPECT_FALSE(blocked.Write(photo, source));
}

}  // namespace
}  // namespace lumetra::thumbnails
