// Reading a photo for the renderer: upright by its EXIF orientation, and for the editor's reduced preview
// of a large JPEG, decoded at a reduced scale.
//
// The reduced preview is the photo resampled (bilinear) to 800 pixels on its longer side. For a large JPEG
// the resampling starts from libjpeg-turbo's DCT-scaled decode (the smallest of the scales 1/8 … 1 whose
// result still covers the preview size) instead of the full decode. The preview's size, the preview scales
// and therefore the size and place of every watermark in it are computed from the photo's full size
// exactly as before; only the photo's own pixels in the preview differ slightly (a DCT-scaled decode is an
// area average of the full picture, so the preview aliases less than a bilinear sample of the full picture
// would). The preview is only shown: the batch run and the full-size view load the photo at full size, so
// no written file depends on it.

#include "core/codecs/color_profile.h"
#include "core/codecs/decode.h"
#include "core/codecs/orientation.h"
#include "core/codecs/probe.h"
#include "core/codecs/read_file_bytes.h"
#include "core/base/error.h"
#include "core/render/renderer.h"

namespace lumetra::render {

PhotoLoader CodecPhotoLoader(int64_t max_pixels, bool convert_to_srgb) {
    return [max_pixels, convert_to_srgb](const std::filesystem::path& path, const PhotoRequest& request) {
        codecs::FileBytes file(path);
        try {
            codecs::ImageInfo info = codecs::ProbeMemory(file.bytes());
            codecs::DecodeOptions options;
            options.max_pixels = max_pixels;
            options.upright = true;
            const bool turned = codecs::OrientationSwapsSides(info.orientation);
            const int w = turned ? info.height : info.width, h = turned ? info.width : info.height;
            if (request.reduce_for_preview && info.format == codecs::ImageFormat::Jpeg && w > 0 && h > 0 &&
                static_cast<int64_t>(w) * h > Renderer::kPreviewPixelLimit) {
                const PreviewSize size = ReducedPreviewSize(w, h);
                options.target_width = size.width;
                options.target_height = size.height;
            }
            // A GIF is read as its first frame (animated output is composed frame by frame by the writer).
            LoadedPhoto photo = codecs::DecodeMemory(file.bytes(), std::move(info), options);
            if (convert_to_srgb && codecs::NeedsSrgbConversion(photo.info.metadata.icc))
                codecs::ConvertToSrgb(photo.bitmap, photo.info.metadata.icc);
            return photo;
        } catch (const Error& e) {
            throw Error("Cannot read \"" + path.string() + "\": " + e.what());
        }
    };
}

}  // namespace lumetra::render
