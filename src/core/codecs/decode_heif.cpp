// HEIF/HEIC (and AVIF where a decoder is installed) through libheif: the primary image, with its
// rotation and mirroring applied as the format requires, plus its EXIF, XMP and colour profile.

#include <libheif/heif.h>

#include <memory>
#include <string>
#include <vector>

#include "core/codecs/decode_internal.h"

namespace lumetra::codecs::detail {
namespace {

void Check(heif_error e, const char* what) {
    if (e.code != heif_error_Ok)
        Fail(std::string("The HEIF file ") + what + " (" + (e.message ? e.message : "unknown error") + ").");
}

struct HeifFile {
    std::unique_ptr<heif_context, void (*)(heif_context*)> ctx{heif_context_alloc(), heif_context_free};
    std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> handle{nullptr, heif_image_handle_release};

    explicit HeifFile(std::span<const uint8_t> data) {
        if (!ctx) Fail("The HEIF decoder could not start.");
        heif_context_set_maximum_image_size_limit(ctx.get(), TFastBMP::kMaxSide);
        Check(heif_context_read_from_memory_without_copy(ctx.get(), data.data(), data.size(), nullptr), "is damaged");
        heif_image_handle* h = nullptr;
        Check(heif_context_get_primary_image_handle(ctx.get(), &h), "has no primary image");
        handle.reset(h);
    }
};

std::vector<uint8_t> MetadataBlock(const heif_image_handle* h, const char* type, const char* content_type) {
    std::vector<uint8_t> out;
    const int n = heif_image_handle_get_number_of_metadata_blocks(h, type);
    if (n <= 0) return out;
    std::vector<heif_item_id> ids(static_cast<size_t>(n));
    heif_image_handle_get_list_of_metadata_block_IDs(h, type, ids.data(), n);
    for (heif_item_id id : ids) {
        if (content_type && std::string(heif_image_handle_get_metadata_content_type(h, id)) != content_type) continue;
        out.resize(heif_image_handle_get_metadata_size(h, id));
        if (heif_image_handle_get_metadata(h, id, out.data()).code != heif_error_Ok) out.clear();
        break;
    }
    return out;
}

}  // namespace

ImageInfo ProbeHeif(std::span<const uint8_t> data) {
    HeifFile f(data);
    const heif_image_handle* h = f.handle.get();
    ImageInfo info;
    info.width = heif_image_handle_get_width(h);
    info.height = heif_image_handle_get_height(h);
    info.has_alpha = heif_image_handle_has_alpha_channel(h) != 0;
    info.bits_per_sample = std::max(8, heif_image_handle_get_luma_bits_per_pixel(h));
    info.samples_per_pixel = info.has_alpha ? 4 : 3;
    info.frame_count = std::max(1, heif_context_get_number_of_top_level_images(f.ctx.get()));
    // The EXIF item starts with the offset of the TIFF header inside it.
    std::vector<uint8_t> exif = MetadataBlock(h, "Exif", nullptr);
    if (exif.size() > 4) {
        const uint64_t skip = 4 + (static_cast<uint64_t>(exif[0]) << 24 | exif[1] << 16 | exif[2] << 8 | exif[3]);
        if (skip < exif.size()) info.metadata.exif.assign(exif.begin() + static_cast<std::ptrdiff_t>(skip), exif.end());
    }
    std::vector<uint8_t> xmp = MetadataBlock(h, "mime", "application/rdf+xml");
    info.metadata.xmp.assign(xmp.begin(), xmp.end());
    const size_t icc = heif_image_handle_get_raw_color_profile_size(h);
    if (icc > 0) {
        info.metadata.icc.resize(icc);
        if (heif_image_handle_get_raw_color_profile(h, info.metadata.icc.data()).code != heif_error_Ok)
            info.metadata.icc.clear();
    }
    return info;
}

DecodedImage DecodeHeif(std::span<const uint8_t> data, const DecodeOptions& options) {
    HeifFile f(data);
    const heif_image_handle* h = f.handle.get();
    CheckPictureSize(heif_image_handle_get_width(h), heif_image_handle_get_height(h), options);
    const bool alpha = heif_image_handle_has_alpha_channel(h) != 0;
    heif_image* img = nullptr;
    Check(heif_decode_image(h, &img, heif_colorspace_RGB, alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                            nullptr),
          "cannot be decoded");
    std::unique_ptr<heif_image, void (*)(const heif_image*)> image_owner(img, heif_image_release);
    const int w = heif_image_get_width(img, heif_channel_interleaved);
    const int ht = heif_image_get_height(img, heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(img, heif_channel_interleaved, &stride);
    if (!plane) Fail("The HEIF file gave no pixels.");
    DecodedImage image = NewPicture(w, ht, alpha, options);
    const int n = alpha ? 4 : 3;
    for (int y = 0; y < ht; ++y) {
        const uint8_t* s = plane + static_cast<size_t>(y) * static_cast<size_t>(stride);
        PLine line = image.bitmap.Pixels[static_cast<size_t>(y)];
        uint8_t* a = alpha ? image.alpha.data() + static_cast<size_t>(y) * w : nullptr;
        for (int x = 0; x < w; ++x, s += n) {
            line[x] = {s[2], s[1], s[0]};
            if (a) a[x] = s[3];
        }
    }
    DropOpaqueAlpha(image);
    return image;
}

}  // namespace lumetra::codecs::detail
