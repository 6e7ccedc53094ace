// HEIF/HEIC (and AVIF where a decoder is installed) through libheif: the primary image, with its
// rotation and mirroring applied as the format requires, plus its EXIF, XMP and colour profile.

#include <libheif/heif.h>

#include <memory>
#include <string>
#include <vector>

#include "core/base/lazy_library.h"
#include "core/codecs/decode_internal.h"

namespace {

// Opened on first use: most runs never need it.
#define LUMETRA_HEIF_FUNCTIONS(X) \
    X(heif_context_alloc) \
    X(heif_context_free) \
    X(heif_context_get_number_of_top_level_images) \
    X(heif_context_get_primary_image_handle) \
    X(heif_context_read_from_memory_without_copy) \
    X(heif_context_set_maximum_image_size_limit) \
    X(heif_decode_image) \
    X(heif_image_get_height) \
    X(heif_image_get_plane_readonly) \
    X(heif_image_get_width) \
    X(heif_image_handle_get_height) \
    X(heif_image_handle_get_list_of_metadata_block_IDs) \
    X(heif_image_handle_get_luma_bits_per_pixel) \
    X(heif_image_handle_get_metadata) \
    X(heif_image_handle_get_metadata_content_type) \
    X(heif_image_handle_get_metadata_size) \
    X(heif_image_handle_get_number_of_metadata_blocks) \
    X(heif_image_handle_get_raw_color_profile) \
    X(heif_image_handle_get_raw_color_profile_size) \
    X(heif_image_handle_get_width) \
    X(heif_image_handle_has_alpha_channel) \
    X(heif_image_handle_release) \
    X(heif_image_release)
// The library is loaded under LUMETRA_SONAME_HEIF, and each function named in the list above is
// reached as a member of HeifLibrary.
LUMETRA_LAZY_LIBRARY(HeifLibrary, LUMETRA_SONAME_HEIF, "the HEIF decoder", LUMETRA_HEIF_FUNCTIONS);
// Every libheif call in this file goes through this accessor.
const HeifLibrary& Heif() { return HeifLibrary::Get(); }

}  // namespace

namespace lumetra::codecs::detail {
namespace {

// Turns a failed libheif result into a thrown Error built as "The HEIF file " + what + " (library
// message).", for example "The HEIF file is damaged (…)."; a null library message becomes "unknown
// error".
void Check(heif_error e, const char* what) {
    if (e.code != heif_error_Ok)
        Fail(std::string("The HEIF file ") + what + " (" + (e.message ? e.message : "unknown error") + ").");
}

// Owns the decoding context and the primary image handle; handle is declared after ctx, so it is
// destroyed first and is released before the context is freed.
struct HeifFile {
    // Can hold null if allocation fails; the constructor checks for this before any other call.
    std::unique_ptr<heif_context, void (*)(heif_context*)> ctx{Heif().heif_context_alloc(), Heif().heif_context_free};
    // Starts empty and only takes a pointer once the primary-handle lookup succeeds; unique_ptr
    // never passes null to the release function.
    std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> handle{nullptr, Heif().heif_image_handle_release};

    explicit HeifFile(std::span<const uint8_t> data) {
        if (!ctx) Fail("The HEIF decoder could not start.");
        // Set before the file is read, so libheif applies the Bitmap side limit while it parses
        // the file.
        Heif().heif_context_set_maximum_image_size_limit(ctx.get(), Bitmap::kMaxSide);
        // With the no-copy read, libheif keeps pointing into data, so the caller's bytes must
        // outlive this HeifFile; Probe and Decode both keep it only for the duration of the call.
        Check(Heif().heif_context_read_from_memory_without_copy(ctx.get(), data.data(), data.size(), nullptr), "is damaged");
        heif_image_handle* h = nullptr;
        // On failure Check throws before h is adopted, so handle stays empty.
        Check(Heif().heif_context_get_primary_image_handle(ctx.get(), &h), "has no primary image");
        handle.reset(h);
    }
};

// Returns the first block of item type `type` whose content type equals content_type (any block
// when content_type is null); returns an empty vector when there is no such block or reading it
// fails.
std::vector<uint8_t> MetadataBlock(const heif_image_handle* h, const char* type, const char* content_type) {
    std::vector<uint8_t> out;
    const int n = Heif().heif_image_handle_get_number_of_metadata_blocks(h, type);
    if (n <= 0) return out;
    std::vector<heif_item_id> ids(static_cast<size_t>(n));
    // n is passed as the array size so the ID list fits the vector.
    Heif().heif_image_handle_get_list_of_metadata_block_IDs(h, type, ids.data(), n);
    for (heif_item_id id : ids) {
        if (content_type && std::string(Heif().heif_image_handle_get_metadata_content_type(h, id)) != content_type) continue;
        out.resize(Heif().heif_image_handle_get_metadata_size(h, id));
        // A failed read clears the buffer, so callers see no block rather than zero-filled bytes.
        if (Heif().heif_image_handle_get_metadata(h, id, out.data()).code != heif_error_Ok) out.clear();
        // Only the first matching block is read; any later ones are ignored.
        break;
    }
    return out;
}

}  // namespace

// Reads dimensions, depth, frame count, EXIF, XMP and ICC from the handle without decoding any
// pixels.
ImageInfo ProbeHeif(std::span<const uint8_t> data) {
    HeifFile f(data);
    const heif_image_handle* h = f.handle.get();
    ImageInfo info;
    info.width = Heif().heif_image_handle_get_width(h);
    info.height = Heif().heif_image_handle_get_height(h);
    info.has_alpha = Heif().heif_image_handle_has_alpha_channel(h) != 0;
    // Luma depths below 8 are reported as 8.
    info.bits_per_sample = std::max(8, Heif().heif_image_handle_get_luma_bits_per_pixel(h));
    // 3 or 4 samples, matching the interleaved RGB or RGBA layout that DecodeHeif requests.
    info.samples_per_pixel = info.has_alpha ? 4 : 3;
    info.frame_count = std::max(1, Heif().heif_context_get_number_of_top_level_images(f.ctx.get()));
    // The EXIF item starts with the offset of the TIFF header inside it.
    std::vector<uint8_t> exif = MetadataBlock(h, "Exif", nullptr);
    // A block of 4 bytes or fewer holds only the offset prefix and no TIFF data.
    if (exif.size() > 4) {
        // Skips the 4-byte big-endian offset plus the offset itself; for example, prefix 00 00 00
        // 06 gives skip = 10. The arithmetic is done in 64 bits so a huge offset cannot wrap.
        const uint64_t skip = 4 + (static_cast<uint64_t>(exif[0]) << 24 | exif[1] << 16 | exif[2] << 8 | exif[3]);
        // An offset that points at or past the end leaves EXIF empty.
        if (skip < exif.size()) info.metadata.exif.assign(exif.begin() + static_cast<std::ptrdiff_t>(skip), exif.end());
    }
    std::vector<uint8_t> xmp = MetadataBlock(h, "mime", "application/rdf+xml");
    info.metadata.xmp.assign(xmp.begin(), xmp.end());
    // A size of 0 means there is no profile; a failed read below clears the buffer again.
    const size_t icc = Heif().heif_image_handle_get_raw_color_profile_size(h);
    if (icc > 0) {
        info.metadata.icc.resize(icc);
        if (Heif().heif_image_handle_get_raw_color_profile(h, info.metadata.icc.data()).code != heif_error_Ok)
            info.metadata.icc.clear();
    }
    return info;
}

DecodedImage DecodeHeif(std::span<const uint8_t> data, const DecodeOptions& options) {
    HeifFile f(data);
    const heif_image_handle* h = f.handle.get();
    // The handle's size is checked before decoding, so an oversized picture is refused before
    // libheif allocates its pixels.
    CheckPictureSize(Heif().heif_image_handle_get_width(h), Heif().heif_image_handle_get_height(h), options);
    const bool alpha = Heif().heif_image_handle_has_alpha_channel(h) != 0;
    heif_image* img = nullptr;
    Check(Heif().heif_decode_image(h, &img, heif_colorspace_RGB, alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                            nullptr),
          "cannot be decoded");
    // Releases the decoded image on every path, including the throws below.
    std::unique_ptr<heif_image, void (*)(const heif_image*)> image_owner(img, Heif().heif_image_release);
    const int w = Heif().heif_image_get_width(img, heif_channel_interleaved);
    const int ht = Heif().heif_image_get_height(img, heif_channel_interleaved);
    int stride = 0;
    // stride is the byte length of a row and can exceed w times n, so each row start is computed
    // from it.
    const uint8_t* plane = Heif().heif_image_get_plane_readonly(img, heif_channel_interleaved, &stride);
    if (!plane) Fail("The HEIF file gave no pixels.");
    DecodedImage image = NewPicture(w, ht, alpha, options);
    const int n = alpha ? 4 : 3;
    for (int y = 0; y < ht; ++y) {
        const uint8_t* s = plane + static_cast<size_t>(y) * static_cast<size_t>(stride);
        BgrRow line = image.bitmap.Pixels[static_cast<size_t>(y)];
        // The alpha plane is packed at w bytes per row; pixel (x, y) is at y*w + x.
        uint8_t* a = alpha ? image.alpha.data() + static_cast<size_t>(y) * w : nullptr;
        for (int x = 0; x < w; ++x, s += n) {
            // Swaps the RGB(A) byte order into the Bitmap's BGR order; the 4th byte goes to the
            // alpha plane.
            line[x] = {s[2], s[1], s[0]};
            if (a) a[x] = s[3];
        }
    }
    DropOpaqueAlpha(image);
    return image;
}

}  // namespace lumetra::codecs::detail
