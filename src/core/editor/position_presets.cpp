/*
 * Turns a position preset into a layer's X and Y. PresetPosition works in pixels: it finds the
 * centre that puts a w × h box against the chosen edge or corner, then divides by the picture size
 * to get fractions. Each ApplyPreset overload first measures the layer's box at the given size and
 * scales, passes the layer's current X and Y as the fallback, and clamps the result to that layer
 * kind's field limits before writing it back.
 */
#include "core/editor/position_presets.h"

#include <algorithm>
#include <cmath>

namespace lumetra::editor {

Position PresetPosition(PositionPreset preset, int W, int H, int w, int h, Position previous) {
    Position p = previous;
    // The box centre lies half the box's size in from an edge. Example: W = 1000, w = 200,
    // kTopRight gives x = (1000 − 100) ÷ 1000 = 0.9.
    const double left = w / 2.0, top = h / 2.0;
    // While W (or H) is 0 the division is skipped, so that coordinate keeps its previous value.
    auto set_x = [&](double x) {
        if (W != 0) p.x = x / W;
    };
    auto set_y = [&](double y) {
        if (H != 0) p.y = y / H;
    };
    switch (preset) {
        case PositionPreset::kNone: break;
        case PositionPreset::kCenter: set_x(W / 2.0), set_y(H / 2.0); break;
        // A middle position needs no size, so 0.5 is written directly, even when the picture size
        // is 0.
        case PositionPreset::kTop: p.x = 0.5, set_y(top); break;
        case PositionPreset::kTopRight: set_x(W - left), set_y(top); break;
        case PositionPreset::kRight: set_x(W - left), p.y = 0.5; break;
        case PositionPreset::kBottomRight: set_x(W - left), set_y(H - top); break;
        case PositionPreset::kBottom: p.x = 0.5, set_y(H - top); break;
        case PositionPreset::kBottomLeft: set_x(left), set_y(H - top); break;
        case PositionPreset::kLeft: set_x(left), p.y = 0.5; break;
        case PositionPreset::kTopLeft: set_x(left), set_y(top); break;
    }
    return p;
}

namespace {
// NaN fails every comparison inside std::clamp, so it is sent to the lower limit first.
double Clamp(double v, double lo, double hi) { return std::isnan(v) ? lo : std::clamp(v, lo, hi); }
}  // namespace

double ClampTextPosition(double v) { return Clamp(v, -0.5, 1.5); }
double ClampImagePosition(double v) { return Clamp(v, -0.1, 1.1); }

bool ApplyPreset(layers::TextLayer& layer, PositionPreset preset, int W, int H, const layers::PreviewScales& scales,
                 const layers::RenderContext& ctx) {
    if (preset == PositionPreset::kNone) return false;
    // The box comes from the layer's current settings, so the preset fits the size the layer is
    // drawn at.
    const layers::BoxSize box = layer.MeasureBox(W, H, scales, ctx);
    layers::TMyTEXT_LAYER& t = layer.text_layer;
    const Position p = PresetPosition(preset, W, H, box.width, box.height, {t.X, t.Y});
    t.X = ClampTextPosition(p.x);
    t.Y = ClampTextPosition(p.y);
    return true;
}

bool ApplyPreset(layers::ImageLayer& layer, PositionPreset preset, int W, int H,
                 const layers::PreviewScales& scales) {
    if (preset == PositionPreset::kNone) return false;
    const layers::BoxSize box = layer.MeasureBox(W, H, scales);
    layers::TMyImage_LAYER& r = layer.image_layer;
    const Position p = PresetPosition(preset, W, H, box.width, box.height, {r.X, r.Y});
    r.X = ClampImagePosition(p.x);
    r.Y = ClampImagePosition(p.y);
    return true;
}

}  // namespace lumetra::editor
