#pragma once
// The image panel's logo preview and its "Invert": pixels decided here, the window only shows them.

#include "core/imaging/color.h"
#include "core/imaging/bitmap.h"

namespace lumetra::editor {

// The colour key of the preview: while on, the logo's own opacity is replaced by the key's mask.
struct LogoKey {
    bool on = false;
    Color color = kWhiteColor;
    int tolerance = 10;
};

// A pw × ph white picture with the logo fitted into it (LogoPreviewRect), smooth-resized and blended at
// full opacity through its mask (or the key's mask made from the logo). White when the logo is empty.
Bitmap ComposeLogoPreview(const Bitmap& logo, const Bitmap& mask, const LogoKey& key, int pw, int ph);

// Every colour turned to its opposite (each channel c becomes 255 − c).
Bitmap InvertedColors(const Bitmap& picture);

}  // namespace lumetra::editor
