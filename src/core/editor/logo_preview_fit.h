#pragma once
// The image panel's logo preview: the logo fitted into the preview area as the canvas fits a picture.

#include "core/editor/canvas_view.h"

namespace lumetra::editor {

// Where a logo_w × logo_h logo is drawn in a pw × ph preview; empty for an empty logo.
inline IntRect LogoPreviewRect(int pw, int ph, int logo_w, int logo_h) {
    if (logo_w <= 0 || logo_h <= 0) return {};
    return FitRectangle(pw, ph, static_cast<double>(logo_w) / logo_h);
}

}  // namespace lumetra::editor
