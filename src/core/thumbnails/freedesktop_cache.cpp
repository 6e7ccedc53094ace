/*
 * Reads and writes our entries in the desktop's shared thumbnail cache, and builds grid thumbnails
 * through it. StampOf ties a photo to its file URI, modification time and size. Write stores these
 * as tEXt chunks in a PNG named by the MD5 of the URI, and Read requires them to match before it
 * decodes. Write picks the folder by picture size, writes through a private temporary file, then
 * deletes the photo's entry from the other two folders. GridThumbnailThroughCache reads first; on
 * a miss, or when the entry is too small for the grid, it reads the photo and writes the result
 * back.
 */
#include "core/thumbnails/freedesktop_cache.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <system_error>
#include <vector>

#include "core/codecs/decode.h"
#include "core/codecs/encode.h"
#include "core/codecs/read_file_bytes.h"
#include "core/imaging/filtered_resample.h"
#include "core/source_edit/png_chunks.h"
#include "core/thumbnails/grid_thumbnail.h"

namespace lumetra::thumbnails {

namespace fs = std::filesystem;

namespace {

// MD5 (RFC 1321), for the entry names only.
class Md5 {
public:
    // Copies input into the 64-byte block and runs Transform each time the block fills. length_
    // counts every byte passed in, padding included, so Finish reads it before it pads.
    void Update(const uint8_t* data, size_t size) {
        length_ += size;
        while (size > 0) {
            const size_t take = std::min(size, sizeof(block_) - used_);
            std::memcpy(block_ + used_, data, take);
            used_ += take;
            data += take;
            size -= take;
            if (used_ == sizeof(block_)) {
                Transform(block_);
                used_ = 0;
            }
        }
    }
    // Pads as MD5 requires: one 0x80 byte, zeros until 56 bytes of the block are used, then the
    // length in bits as 8 little-endian bytes. For "abc" that is 3 + 1 + 52 + 8 = 64 bytes, one
    // block. Finish changes the state, so each Md5 object yields one digest.
    std::array<uint8_t, 16> Finish() {
        const uint64_t bits = length_ * 8;
        const uint8_t pad = 0x80;
        Update(&pad, 1);
        const uint8_t zero = 0;
        while (used_ != 56) Update(&zero, 1);
        uint8_t len[8];
        for (int i = 0; i < 8; ++i) len[i] = static_cast<uint8_t>(bits >> (8 * i));
        Update(len, 8);
        std::array<uint8_t, 16> out{};
        for (int i = 0; i < 4; ++i)
            for (int b = 0; b < 4; ++b) out[static_cast<size_t>(4 * i + b)] = static_cast<uint8_t>(state_[i] >> (8 * b));
        return out;
    }

private:
    // Shift counts come from S and lie between 4 and 23, so neither shift reaches 32.
    static uint32_t Rotl(uint32_t x, int c) { return (x << c) | (x >> (32 - c)); }
    // Processes one 64-byte block. It is read as 16 little-endian words, then mixed in 64 steps,
    // four groups of 16. Each group has its own mixing function and its own order of words (g),
    // and the results are added back into the state.
    void Transform(const uint8_t* block) {
        static constexpr uint32_t K[64] = {
            0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
            0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
            0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
            0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
            0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
            0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
            0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
            0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
        static constexpr int S[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                      5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                      4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                      6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
        uint32_t m[16];
        for (int i = 0; i < 16; ++i)
            m[i] = uint32_t{block[4 * i]} | uint32_t{block[4 * i + 1]} << 8 | uint32_t{block[4 * i + 2]} << 16 |
                   uint32_t{block[4 * i + 3]} << 24;
        uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
        for (int i = 0; i < 64; ++i) {
            uint32_t f;
            int g;
            if (i < 16) {
                f = (b & c) | (~b & d);
                g = i;
            } else if (i < 32) {
                f = (d & b) | (~d & c);
                g = (5 * i + 1) % 16;
            } else if (i < 48) {
                f = b ^ c ^ d;
                g = (3 * i + 5) % 16;
            } else {
                f = c ^ (b | ~d);
                g = (7 * i) % 16;
            }
            // Each step rotates the sum and adds b, then moves the four words along one place.
            const uint32_t next = b + Rotl(a + f + K[i] + m[g], S[i]);
            a = d;
            d = c;
            c = b;
            b = next;
        }
        state_[0] += a;
        state_[1] += b;
        state_[2] += c;
        state_[3] += d;
    }

    uint32_t state_[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    uint8_t block_[64] = {};
    size_t used_ = 0;
    uint64_t length_ = 0;
};

struct FileStamp {
    std::string uri;
    std::string mtime;
    std::string size;
};

// Null for anything but a regular file (links followed), or when no absolute path can be formed.
// The path is made absolute and lexically normalized, so "./a/../b.jpg" gives the same URI as
// "b.jpg". The modification time is in whole seconds.
std::optional<FileStamp> StampOf(const fs::path& photo) {
    struct stat st {};
    if (::stat(photo.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::error_code ec;
    const fs::path absolute = fs::absolute(photo, ec);
    if (ec) return std::nullopt;
    return FileStamp{FileUri(absolute.lexically_normal()), std::to_string(static_cast<long long>(st.st_mtime)),
                     std::to_string(static_cast<long long>(st.st_size))};
}

// Appends one PNG tEXt chunk: the body's length as 4 big-endian bytes, the type, the body "key NUL
// value", and a big-endian CRC-32 over type and body. "Thumb::Size" with "4096" gives a body of 11
// + 1 + 4 = 16 bytes.
void AppendText(std::vector<uint8_t>& out, const std::string& key, const std::string& value) {
    std::vector<uint8_t> body(key.begin(), key.end());
    body.push_back(0);
    body.insert(body.end(), value.begin(), value.end());
    const uint32_t length = static_cast<uint32_t>(body.size());
    const uint8_t type[4] = {'t', 'E', 'X', 't'};
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(length >> (8 * i)));
    const size_t crc_from = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    const uint32_t crc = static_cast<uint32_t>(
        ::crc32(0, out.data() + crc_from, static_cast<uInt>(out.size() - crc_from)));
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(crc >> (8 * i)));
}

}  // namespace

// Only chunks before the first IDAT count. The body starts 8 bytes past chunk.offset and is 12
// bytes shorter than chunk.size, which covers length, type and CRC. A tEXt body without a NUL is
// skipped, and emplace keeps the first value of a repeated key.
std::map<std::string, std::string> ThumbnailEntryKeys(std::span<const uint8_t> png) {
    std::map<std::string, std::string> keys;
    for (const auto& chunk : source_edit::ReadPngChunks(png)) {
        if (chunk.type == "IDAT") break;
        if (chunk.type != "tEXt") continue;
        const auto body = png.subspan(chunk.offset + 8, chunk.size - 12);
        const auto nul = std::find(body.begin(), body.end(), uint8_t{0});
        if (nul == body.end()) continue;
        keys.emplace(std::string(body.begin(), nul), std::string(nul + 1, body.end()));
    }
    return keys;
}

namespace {

// Written to a temporary file of the folder (mkstemp: exclusive, 0600) and renamed into place, so a reader
// never sees half an entry and nobody else can read it at any moment.
bool WritePrivately(const fs::path& target, const std::vector<uint8_t>& bytes) {
    // The temporary file lies in the target's folder, so rename stays on one file system and
    // replaces the target in one step.
    std::string pattern = (target.parent_path() / ".lumetra-XXXXXX").string();
    // mkstemp writes the generated name into pattern, which then names the file for rename and
    // unlink.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return false;
    ::fchmod(fd, 0600);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted write is retried. An error, or a write of zero bytes, stops the loop, and
        // the short count then fails the check below.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    const bool written = ::close(fd) == 0 && done == bytes.size();
    if (!written || ::rename(pattern.c_str(), target.c_str()) != 0) {
        ::unlink(pattern.c_str());
        return false;
    }
    return true;
}

// 8 MiB; Read skips larger files without loading them.
constexpr uintmax_t kLargestEntry = 8u << 20;

}  // namespace

std::string Md5Hex(std::string_view bytes) {
    Md5 md5;
    md5.Update(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (uint8_t b : md5.Finish()) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

std::string FileUri(const fs::path& absolute_path) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : absolute_path.string()) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           std::strchr("-._~!$&'()*+,;=:@/", c) != nullptr;
        // strchr would match a NUL byte against the string's own terminator, so NUL is excluded
        // explicitly.
        if (plain && c != 0) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

fs::path DefaultThumbnailCacheRoot() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    // Only absolute values count; a relative XDG_CACHE_HOME falls through to HOME.
    if (xdg && xdg[0] == '/') return fs::path(xdg) / "thumbnails";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return fs::path(home) / ".cache" / "thumbnails";
    return {};
}

FreedesktopThumbnailCache::FreedesktopThumbnailCache(fs::path root) : root_(std::move(root)) {}

// Normalizes the path as StampOf does, so for the same absolute path this name agrees with the one
// Read and Write use.
std::string FreedesktopThumbnailCache::EntryName(const fs::path& absolute_path) {
    return Md5Hex(FileUri(absolute_path.lexically_normal())) + ".png";
}

// Goes by the longer side: 320 × 240 goes to x-large, 256 × 100 to large.
const char* FreedesktopThumbnailCache::FolderFor(int w, int h) {
    const int side = std::max(w, h);
    if (side <= 256) return "large";
    if (side <= 512) return "x-large";
    return "xx-large";
}

Bitmap FreedesktopThumbnailCache::Read(const fs::path& photo) const {
    if (root_.empty()) return {};
    const auto stamp = StampOf(photo);
    if (!stamp) return {};
    const std::string name = Md5Hex(stamp->uri) + ".png";
    // Smallest folder first. The size check keeps empty and overlong files from being read at all.
    for (const char* folder : {"large", "x-large", "xx-large"}) {
        const fs::path entry = root_ / folder / name;
        std::error_code ec;
        const uintmax_t size = fs::file_size(entry, ec);
        if (ec || size == 0 || size > kLargestEntry) continue;
        try {
            codecs::FileBytes file(entry);
            const auto keys = ThumbnailEntryKeys(file.bytes());
            auto value = [&](const char* key) {
                const auto it = keys.find(key);
                return it == keys.end() ? std::string() : it->second;
            };
            // Keys are compared before decoding, so a stale entry or another program's costs no
            // decode. A missing key compares as an empty string.
            if (value("Software") != kThumbnailSoftware || value("Thumb::URI") != stamp->uri ||
                value("Thumb::MTime") != stamp->mtime || value("Thumb::Size") != stamp->size)
                continue;
            codecs::DecodedImage decoded = codecs::DecodeMemory(file.bytes());
            // A decoded picture larger than the xx-large limit of 1024 is not used.
            if (decoded.bitmap.empty() || std::max(decoded.bitmap.Width, decoded.bitmap.Height) > 1024) continue;
            return std::move(decoded.bitmap);
        } catch (const std::exception&) {  // damaged entry: as if there were none
        }
    }
    return {};
}

bool FreedesktopThumbnailCache::Write(const fs::path& photo, const Bitmap& source) const {
    if (root_.empty() || source.empty()) return false;
    const auto stamp = StampOf(photo);
    if (!stamp) return false;
    try {
        Bitmap fitted;
        const Bitmap* picture = &source;
        if (std::max(source.Width, source.Height) > 1024) {
            // Too large for the largest folder: fitted into 1024 × 1024.
            const double scale = 1024.0 / std::max(source.Width, source.Height);
            // Both sides are scaled by one factor and truncated, with at least 1 pixel each: 2048
            // × 1536 becomes 1024 × 768 (xx-large), and 2048 × 1 becomes 1024 × 1 rather than 1024
            // × 0.
            fitted = Bitmap(std::max(1, static_cast<int>(source.Width * scale)), std::max(1, static_cast<int>(source.Height * scale)));
            FilteredResize(source, fitted, ResampleFilter::Hermite);
            picture = &fitted;
        }
        const fs::path folder = root_ / FolderFor(picture->Width, picture->Height);
        std::error_code ec;
        // create_directories makes missing folders with default permissions, so root and folder
        // are set to 0700 afterwards.
        fs::create_directories(folder, ec);
        if (ec) return false;
        ::chmod(root_.c_str(), 0700);
        ::chmod(folder.c_str(), 0700);
        // The PNG is encoded first and the four tEXt chunks are inserted into it afterwards; Read
        // only finds keys placed before IDAT.
        const std::vector<uint8_t> png = codecs::EncodePng(*picture, codecs::Depth::TrueColor, 0, 0);
        std::vector<uint8_t> texts;
        AppendText(texts, "Thumb::URI", stamp->uri);
        AppendText(texts, "Thumb::MTime", stamp->mtime);
        AppendText(texts, "Thumb::Size", stamp->size);
        AppendText(texts, "Software", kThumbnailSoftware);
        const std::vector<uint8_t> entry = source_edit::InsertPngChunks(png, texts);
        const std::string name = Md5Hex(stamp->uri) + ".png";
        if (!WritePrivately(folder / name, entry)) return false;
        // One entry per photo: a larger source written for a zoomed grid replaces the smaller one, which
        // Read would otherwise still find first.
        for (const char* other : {"large", "x-large", "xx-large"})
            if (root_ / other != folder) fs::remove(root_ / other / name, ec);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

Bitmap GridThumbnailThroughCache(const std::filesystem::path& photo, const FreedesktopThumbnailCache* cache,
                                   ThumbnailSize size) {
    Bitmap source;
    if (cache) source = cache->Read(photo);
    // source is non-empty only when cache->Read ran, so cache is not null in this branch. A grid
    // no wider than the default never reads the photo again here.
    if (!source.empty() && size.width > kGridThumbnailWidth && !SourceCoversThumbnail(source, size)) {
        // Stored for a smaller grid: read the photo again for this size, unless it has no more to give.
        Bitmap larger = ReadGridThumbnailSource(photo, size);
        // The new read replaces the entry only when it is larger in some dimension; otherwise the
        // stored picture is used as it is.
        if (larger.Width > source.Width || larger.Height > source.Height) {
            cache->Write(photo, larger);
            source = std::move(larger);
        }
    }
    if (source.empty()) {
        source = ReadGridThumbnailSource(photo, size);
        // An empty read is not stored, so a file that cannot be read is tried again next time.
        if (cache && !source.empty()) cache->Write(photo, source);
    }
    return BuildGridThumbnail(source, size);
}

}  // namespace lumetra::thumbnails
