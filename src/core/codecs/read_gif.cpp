/*
 * Decodes every frame of a GIF through the giflib functions reached via Gif(), reading from memory
 * through a callback cursor. ReadGifAnimationMemory walks the records in order. Extensions fill a
 * pending frame with graphic-control data and set the loop count. Each image descriptor then takes
 * that pending data, its own palette or the global one, and its index rows with interlacing
 * undone. Damage or a pixel-budget overrun before the first frame throws; after it, the frames
 * read so far are returned and `incomplete` says why reading stopped.
 */
#include "core/codecs/read_gif.h"

#include <cstring>
#include <memory>
#include <string>

#include "core/codecs/decode_internal.h"
#include "core/codecs/gif_library.h"
#include "core/codecs/read_file_bytes.h"

namespace lumetra::codecs {

using detail::Gif;

namespace {

// The bytes and a read cursor; the cursor also tells the record loop how much data was consumed.
struct GifSource {
    std::span<const uint8_t> data;
    size_t pos = 0;
};

// Copies at most n bytes and fewer at the end of the data; a negative n reads nothing. For
// example, with 10 bytes left and n = 256, it copies 10 and returns 10, and the library sees a
// short read.
int ReadCallback(GifFileType* gif, GifByteType* out, int n) {
    auto* s = static_cast<GifSource*>(gif->UserData);
    const size_t avail = s->data.size() - s->pos;
    const size_t take = n < 0 ? 0 : std::min(avail, static_cast<size_t>(n));
    std::memcpy(out, s->data.data() + s->pos, take);
    s->pos += take;
    return static_cast<int>(take);
}

// Closes the decoder when the unique_ptr goes out of scope, on return and on throw alike; the
// close error code is ignored.
struct GifCloser {
    void operator()(GifFileType* g) const {
        int err = 0;
        Gif().DGifCloseFile(g, &err);
    }
};

std::vector<PaletteColor> ToPalette(const ColorMapObject* map) {
    std::vector<PaletteColor> p;
    // A missing map, a null colour array or a non-positive count gives an empty palette.
    if (!map || !map->Colors || map->ColorCount <= 0) return p;
    p.reserve(static_cast<size_t>(map->ColorCount));
    for (int i = 0; i < map->ColorCount; ++i) p.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
    return p;
}

std::string GifError(int code) {
    const char* s = Gif().GifErrorString(code);
    // GifErrorString may return null for a code it does not know.
    return s ? s : "unknown error";
}

}  // namespace

GifAnimation ReadGifAnimationMemory(std::span<const uint8_t> data, int64_t max_pixels, int max_frames) {
    using detail::Fail;
    GifSource src{data, 0};
    int err = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(Gif().DGifOpen(&src, ReadCallback, &err));
    if (!gif) Fail("The GIF file is damaged (" + GifError(err) + ").");
    GifAnimation anim;
    anim.screen_width = gif->SWidth;
    anim.screen_height = gif->SHeight;
    anim.global_palette = ToPalette(gif->SColorMap);
    anim.background_index = gif->SBackGroundColor;

    GifFrame pending;  // carries the graphic-control data read before the next image
    int64_t pixels = 0;
    // With no frame read yet, damage is fatal. After that, only the reason is recorded, and each
    // caller breaks out of the loop, keeping the frames already read.
    auto broken = [&](const std::string& what) {
        if (anim.frames.empty()) Fail("The GIF file is damaged (" + what + ").");
        anim.incomplete = "a frame is damaged (" + what + ")";
    };
    for (;;) {
        GifRecordType type;
        // Taken before the read, so the check below can tell data that simply ran out (record_at
        // equal to the size) from a fault with bytes still left.
        const size_t record_at = src.pos;
        if (Gif().DGifGetRecordType(gif.get(), &type) == GIF_ERROR) {
            // A file that ends after a whole frame only lacks its trailer byte.
            if (record_at < data.size() || anim.frames.empty()) broken(GifError(gif->Error));
            break;
        }
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (Gif().DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) {
                broken(GifError(gif->Error));
                break;
            }
            bool netscape = false;
            bool first = true;
            bool failed = false;
            while (ext) {
                // ext[0] is the sub-block's length. Graphic control and the application identifier
                // are looked for only in the first sub-block.
                if (code == GRAPHICS_EXT_FUNC_CODE && first && ext[0] >= 4) {
                    GraphicsControlBlock gcb;
                    Gif().DGifExtensionToGCB(ext[0], ext + 1, &gcb);
                    pending.has_graphic_control = true;
                    pending.delay = gcb.DelayTime;
                    pending.disposal = gcb.DisposalMode;
                    pending.transparent = gcb.TransparentColor != NO_TRANSPARENT_COLOR;
                    pending.transparent_index = pending.transparent ? gcb.TransparentColor : 0;
                } else if (code == APPLICATION_EXT_FUNC_CODE && first && ext[0] == 11 &&
                           (std::memcmp(ext + 1, "NETSCAPE2.0", 11) == 0 || std::memcmp(ext + 1, "ANIMEXTS1.0", 11) == 0)) {
                    netscape = true;
                } else if (netscape && !first && ext[0] >= 3 && ext[1] == 1) {
                    // A later sub-block with ID 1 holds the loop count, low byte first: bytes 5
                    // and 0 give 5.
                    anim.loop_count = ext[2] | ext[3] << 8;
                }
                // Cleared after every sub-block, so only the first is checked against the
                // extension codes.
                first = false;
                if (Gif().DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) {
                    failed = true;
                    break;
                }
            }
            if (failed) {
                broken(GifError(gif->Error));
                break;
            }
            continue;
        }
        // Other record types are skipped.
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (Gif().DGifGetImageDesc(gif.get()) == GIF_ERROR) {
            broken(GifError(gif->Error));
            break;
        }
        const GifImageDesc& desc = gif->Image;
        // The pending data moves into this frame and is reset, so a graphic-control block applies
        // only to the image that follows it.
        GifFrame frame = std::move(pending);
        pending = GifFrame{};
        frame.left = desc.Left;
        frame.top = desc.Top;
        frame.width = desc.Width;
        frame.height = desc.Height;
        // A frame without its own palette gets a copy of the global one.
        frame.palette = desc.ColorMap ? ToPalette(desc.ColorMap) : anim.global_palette;
        // Computed in 64 bits; negative sides are rejected just below, before the area is used.
        const int64_t area = static_cast<int64_t>(frame.width) * frame.height;
        if (frame.width < 0 || frame.height < 0 || frame.width > Bitmap::kMaxSide || frame.height > Bitmap::kMaxSide) {
            broken("a frame is too large");
            break;
        }
        // The budget counts every frame together. For example, with max_pixels 100,000,000 and
        // frames of 60 million pixels, the second frame would make 120 million, so only the first
        // is kept and the message says "more than 100 million pixels".
        if (pixels + area > max_pixels) {
            // Not damage: the frames together are more than a picture may hold in memory.
            const std::string why = "its frames hold more than " + std::to_string(max_pixels / 1'000'000) +
                                    " million pixels together, the most a picture may have";
            if (anim.frames.empty()) Fail("The GIF file is too large: " + why + ".");
            anim.incomplete = why;
            break;
        }
        pixels += area;
        frame.indexes.resize(static_cast<size_t>(area));
        bool ok = true;
        if (area == 0) {
            // An empty frame still carries LZW data that must be skipped to reach the next record.
            int code_size = 0;
            GifByteType* block = nullptr;
            ok = Gif().DGifGetCode(gif.get(), &code_size, &block) != GIF_ERROR;
            while (ok && block) ok = Gif().DGifGetCodeNext(gif.get(), &block) != GIF_ERROR;
        } else if (desc.Interlace) {
            // The four GIF interlace passes write rows 0, 8, 16, …, then 4, 12, …, then 2, 6, …,
            // then 1, 3, …; each line is read in file order and stored at its own row.
            static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4 && ok; ++pass)
                for (int y = start[pass]; y < frame.height && ok; y += step[pass])
                    ok = Gif().DGifGetLine(gif.get(), frame.indexes.data() + static_cast<size_t>(y) * frame.width,
                                           frame.width) != GIF_ERROR;
        } else {
            for (int y = 0; y < frame.height && ok; ++y)
                ok = Gif().DGifGetLine(gif.get(), frame.indexes.data() + static_cast<size_t>(y) * frame.width,
                                       frame.width) != GIF_ERROR;
        }
        if (!ok) {
            broken(GifError(gif->Error));
            break;
        }
        anim.frames.push_back(std::move(frame));
        // A max_frames of 0 or less sets no limit; for example, 1 stops after the first frame.
        if (max_frames > 0 && static_cast<int>(anim.frames.size()) >= max_frames) break;
    }
    // Reached when the data ends or terminates before any image, for example when a file holds
    // only extensions and a trailer.
    if (anim.frames.empty()) Fail("The GIF file holds no picture.");
    return anim;
}

GifAnimation ReadGifAnimation(const std::filesystem::path& path, int64_t max_pixels) {
    // Constructed outside the try: opening errors already name the path, and only decoding errors
    // get the prefix below.
    FileBytes file(path);
    try {
        return ReadGifAnimationMemory(file.bytes(), max_pixels);
    } catch (const Error& e) {
        throw Error("Cannot read \"" + path.string() + "\": " + e.what());
    }
}

}  // namespace lumetra::codecs
