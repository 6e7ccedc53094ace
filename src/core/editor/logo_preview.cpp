/*
 * Builds the logo preview bitmap. It fits the logo's rectangle in a white picture, picks an
 * opacity bitmap (from the colour key, the given mask, or all white), smooth-resizes logo and
 * opacity to that rectangle, and blends them. Also gives a per-pixel colour inversion.
 */
#include "core/editor/logo_preview.h"

#include "core/editor/logo_preview_fit.h"
#include "core/imaging/blend.h"
#include "core/layers/image_layer.h"

namespace lumetra::editor {

Bitmap ComposeLogoPreview(const Bitmap& logo, const Bitmap& mask, const LogoKey& key, int pw, int ph) {
    Bitmap preview(pw, ph);
    preview.Fill(Bgr{255, 255, 255});
    // An empty logo or a zero-sized preview leaves the white picture as the result, and so does a
    // fitted rectangle with no area.
    if (logo.empty() || preview.empty()) return preview;
    const IntRect r = LogoPreviewRect(pw, ph, logo.Width, logo.Height);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return preview;
    Bitmap opacity;
    if (key.on) {
        opacity = Bitmap::CreateCopy(logo);
        layers::KeyColorToMask(opacity, key.color, key.tolerance);
    } else if (mask.Width == logo.Width && mask.Height == logo.Height) {
        opacity = Bitmap::CreateCopy(mask);
    } else {
        opacity = Bitmap(logo.Width, logo.Height);
        opacity.Fill(Bgr{255, 255, 255});
    }
    Bitmap fitted(w, h), fitted_mask(w, h);
    // Logo and opacity are resized to the same w × h, so their pixels stay aligned in the blend.
    logo.SmoothResize(fitted);
    opacity.SmoothResize(fitted_mask);
    BlendMasked(fitted, fitted_mask, preview, r.left, r.top, 255);
    return preview;
}

Bitmap InvertedColors(const Bitmap& picture) {
    Bitmap out = Bitmap::CreateCopy(picture);
    for (int y = 0; y < out.Height; ++y)
        for (int x = 0; x < out.Width; ++x) {
            Bgr& c = out.at(x, y);
            // A copy is changed, so the input picture is left as it was. Bgr takes its channels in
            // b, g, r order, each flipped.
            c = Bgr{uint8_t(255 - c.b), uint8_t(255 - c.g), uint8_t(255 - c.r)};
        }
    return out;
}

}  // namespace lumetra::editor
