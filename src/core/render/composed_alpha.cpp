/*
 * Rebuilds an alpha plane for a composed picture by comparing it with the source photo it was
 * drawn from. ShowsTransparency checks the extension, in any case, to decide whether the source is
 * first flattened onto black, which matches what the renderer drew on. ComposedAlpha then keeps
 * the photo's alpha where the colours are unchanged and sets 255 where any channel differs.
 */
#include "core/render/composed_alpha.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "core/codecs/alpha.h"

namespace lumetra::render {

bool ShowsTransparency(const std::filesystem::path& photo) {
    std::string ext = photo.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".png" || ext == ".tga" || ext == ".tif" || ext == ".tiff";
}

std::vector<uint8_t> ComposedAlpha(const std::filesystem::path& photo, codecs::DecodedImage source,
                                   const Bitmap& composed) {
    // No alpha plane, or a set reduced flag, gives an empty result, as a size change does below.
    if (!source.has_alpha() || source.reduced) return {};
    if (source.bitmap.Width != composed.Width || source.bitmap.Height != composed.Height) return {};
    if (ShowsTransparency(photo)) codecs::FlattenOnto(source, Bgr{0, 0, 0});
    // source is a by-value parameter, so flattening it and moving out its alpha change only this
    // copy.
    std::vector<uint8_t> alpha = std::move(source.alpha);
    uint8_t* a = alpha.data();
    // a walks the alpha plane row by row in step with x and y. A pixel equal in all three channels
    // keeps its old alpha, even where a layer drew that same colour.
    for (int y = 0; y < composed.Height; ++y) {
        const Bgr* before = source.bitmap.Pixels[static_cast<size_t>(y)];
        const Bgr* after = composed.Pixels[static_cast<size_t>(y)];
        for (int x = 0; x < composed.Width; ++x, ++a)
            if (before[x].b != after[x].b || before[x].g != after[x].g || before[x].r != after[x].r) *a = 255;
    }
    return alpha;
}

}  // namespace lumetra::render
