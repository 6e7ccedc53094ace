/*
 * Finds image layers whose logo pictures live only in memory and writes each one as a PNG with
 * alpha beside the design. Before writing, it reverses the flattening onto white, so the file
 * reads back to the same picture. SaveMemoryLogos walks the stack in order, takes the first free
 * numbered name for each logo, writes it, and only then points the layer's Path at the new file.
 */
#include "core/design/memory_logos.h"

#include <system_error>

#include "core/base/atomic_file.h"
#include "core/base/error.h"
#include "core/codecs/encode.h"

namespace lumetra::design {

namespace fs = std::filesystem;

bool LogoOnlyInMemory(const layers::ImageLayer& layer) {
    if (layer.logo_map_bak.empty()) return false;
    // Pictures exist but there is no path at all, so nothing on disk holds them.
    if (layer.Path.empty()) return true;
    std::error_code ec;
    // A Path that cannot be checked, or that names a folder, counts as no file.
    return !fs::is_regular_file(layer.Path, ec);
}

codecs::DecodedImage UnflattenedLogo(const Bitmap& flat, const Bitmap& opacity) {
    codecs::DecodedImage out;
    out.bitmap = Bitmap(flat.Width, flat.Height);
    out.alpha.resize(static_cast<size_t>(flat.Width) * static_cast<size_t>(flat.Height));
    // A mask of another size is ignored, and every pixel is taken as fully opaque.
    const bool has_mask = opacity.Width == flat.Width && opacity.Height == flat.Height;
    for (int y = 0; y < flat.Height; ++y) {
        for (int x = 0; x < flat.Width; ++x) {
            // The mask's green channel is read as the opacity.
            const int a = has_mask ? opacity.at(x, y).g : 255;
            const Bgr c = flat.at(x, y);
            auto channel = [a](int v) {
                // A fully transparent pixel becomes white, the colour the flattening left there.
                if (a == 0) return 255;
                // Rounded inverse of flat = 255 − a + c·a/255. With a = 128 and flat = 191: (191 −
                // 255 + 128)·255 = 16320, plus 64 gives 16384, and dividing by 128 gives 128. The
                // result is then clamped to 0..255.
                const int straight = ((v - 255 + a) * 255 + a / 2) / a;
                return straight < 0 ? 0 : (straight > 255 ? 255 : straight);
            };
            out.bitmap.at(x, y) = Bgr{static_cast<uint8_t>(channel(c.b)), static_cast<uint8_t>(channel(c.g)),
                                          static_cast<uint8_t>(channel(c.r))};
            out.alpha[static_cast<size_t>(y) * static_cast<size_t>(flat.Width) + static_cast<size_t>(x)] =
                static_cast<uint8_t>(a);
        }
    }
    return out;
}

std::vector<fs::path> SaveMemoryLogos(layers::LayerList& stack, const fs::path& design_path) {
    std::vector<fs::path> written;
    const fs::path folder = design_path.parent_path();
    const std::string stem = design_path.stem().string();
    // n is not reset per layer, so numbering continues after the last name taken.
    int n = 1;
    for (auto& entry : stack) {
        if (entry->ID != layers::kImageLayer) continue;
        auto& layer = static_cast<layers::ImageLayer&>(*entry);
        if (!LogoOnlyInMemory(layer)) continue;
        fs::path target;
        std::error_code ec;
        do {
            target = folder / (stem + " logo " + std::to_string(n++) + ".png");
        } while (fs::exists(fs::symlink_status(target, ec)));
        const codecs::DecodedImage straight = UnflattenedLogo(layer.logo_map_bak, layer.logo_mask_bak);
        // The encoder takes alpha as a grey picture, so each alpha byte is copied into all three
        // channels.
        Bitmap opacity(straight.bitmap.Width, straight.bitmap.Height);
        for (int y = 0; y < opacity.Height; ++y)
            for (int x = 0; x < opacity.Width; ++x) {
                const uint8_t a = straight.alpha[static_cast<size_t>(y) * static_cast<size_t>(opacity.Width) +
                                                 static_cast<size_t>(x)];
                opacity.at(x, y) = Bgr{a, a, a};
            }
        const std::vector<uint8_t> bytes = codecs::EncodePngWithAlpha(straight.bitmap, opacity);
        WriteFileAtomically(target, bytes);
        // Path changes only after a successful write. If the write throws, this layer keeps its
        // old Path.
        layer.Path = target;
        written.push_back(target);
    }
    return written;
}

}  // namespace lumetra::design
