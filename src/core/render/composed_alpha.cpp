#include "core/render/composed_alpha.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace lumetra::render {

bool ShowsTransparency(const std::filesystem::path& photo) {
    std::string ext = photo.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".png" || ext == ".tga" || ext == ".tif" || ext == ".tiff";
}

std::vector<uint8_t> ComposedAlpha(const Source& source, const Bitmap& composed) {
    const Bitmap& before = source.picture;
    if (source.alpha.empty() || before.empty()) return {};
    if (before.Width != composed.Width || before.Height != composed.Height) return {};
    if (source.alpha.size() != static_cast<size_t>(before.Width) * static_cast<size_t>(before.Height)) return {};
    // The source picture was laid on black as it was read, where the renderer shows transparency.
    std::vector<uint8_t> alpha = source.alpha;
    uint8_t* a = alpha.data();
    for (int y = 0; y < composed.Height; ++y) {
        const Bgr* was = before.Pixels[static_cast<size_t>(y)];
        const Bgr* now = composed.Pixels[static_cast<size_t>(y)];
        for (int x = 0; x < composed.Width; ++x, ++a)
            if (was[x].b != now[x].b || was[x].g != now[x].g || was[x].r != now[x].r) *a = 255;
    }
    return alpha;
}

}  // namespace lumetra::render
