/*
 * Applies the crop panel's editing rules to the percentage and pixel crop fields and builds the
 * values that depend on them. EditCropPercent and EditCropPixels parse one field's text and clamp
 * it against its opposite edge. When lock is set, they also move one edge of the other axis to
 * keep the picture's aspect ratio. SetCropPercent and SetCropPixels replay a whole wanted crop
 * through those editors by formatting each value back to text. The drag helpers turn canvas deltas
 * into the panel's units through crop_handles and return nullopt when nothing changed.
 */
#include "core/editor/crop_panel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

#include "core/editor/field_limits.h"
#include "core/editor/field_text.h"
#include "core/imaging/rounding.h"

namespace lumetra::editor {

namespace {

constexpr int kMaxPixelEdge = kCropPixelRange.maximum;
// The smallest left or top percentage: an edge of exactly 0 is kept just inside the picture.
constexpr double kMinLeadingPercent = 0.0001;

// Converts Round's result to int for pixel arithmetic.
int RoundInt(double v) { return static_cast<int>(Round(v)); }

bool Leading(CropEdge e) { return e == CropEdge::Left || e == CropEdge::Top; }

// Writes one percentage field with its own limits (what the field's handler does before following).
void SetPercent(CropPercent& c, CropEdge edge, double v) {
    // A leading edge (left, top) is capped by its trailing edge and raised to kMinLeadingPercent
    // if 0 or below; a trailing edge is capped at 100 and kept at or above its leading edge.
    switch (edge) {
        case CropEdge::Left:
            if (v > c.right) v = c.right;
            if (v <= 0) v = kMinLeadingPercent;
            c.left = v;
            break;
        case CropEdge::Top:
            if (v > c.bottom) v = c.bottom;
            if (v <= 0) v = kMinLeadingPercent;
            c.top = v;
            break;
        case CropEdge::Right:
            if (v > 100) v = 100;
            if (v < c.left) v = c.left;
            c.right = v;
            break;
        case CropEdge::Bottom:
            if (v > 100) v = 100;
            if (v < c.top) v = c.top;
            c.bottom = v;
            break;
    }
}

void SetPixels(CropPixels& c, CropEdge edge, int v) {
    // Clamped to the field's range first, then against the opposite edge: entering 5 for Right
    // while left is 20 gives right = 20.
    v = std::clamp(v, 0, kMaxPixelEdge);
    switch (edge) {
        case CropEdge::Left: c.left = std::min(v, c.right); break;
        case CropEdge::Top: c.top = std::min(v, c.bottom); break;
        case CropEdge::Right: c.right = std::max(v, c.left); break;
        case CropEdge::Bottom: c.bottom = std::max(v, c.top); break;
    }
}

}  // namespace

bool EditCropPercent(CropPercent& crop, CropEdge edge, std::string_view text, bool lock, int Wc, int Hc) {
    // Text that does not parse, or −1 in a leading field, is rejected.
    std::optional<double> v = ParseNumberEntry(text);
    if (v && Leading(edge) && *v == -1) v.reset();
    const bool accepted = v.has_value();
    // A rejected entry still writes a default, 1 for a leading edge or 100 for a trailing one, and
    // the function returns false.
    SetPercent(crop, edge, accepted ? *v : (Leading(edge) ? 1.0 : 100.0));
    // Following needs a positive composed size to form the aspect ratio.
    if (!lock || Wc <= 0 || Hc <= 0) return accepted;

    // The other axis follows. The fields written here apply their own limits but do not follow in turn.
    const int x0 = RoundInt(Wc * crop.left / 100), x1 = RoundInt(Wc * crop.right / 100);
    const int y0 = RoundInt(Hc * crop.top / 100), y1 = RoundInt(Hc * crop.bottom / 100);
    const double aspect = double(Wc) / Hc;
    if (edge == CropEdge::Left || edge == CropEdge::Right) {
        // f is the height that matches the new width: Wc = 800, Hc = 600, x0 = 100, x1 = 500 give
        // f = round(400 ÷ 1.333) = 300. With y0 = 60, 540 ≥ 300, so bottom becomes 360 ÷ 600 = 60
        // %. If f does not fit below the top, the box is pinned to the top when f exceeds y1, or
        // else top moves up to y1 − f.
        const int f = RoundInt((x1 - x0) / aspect);
        if (Hc - y0 >= f) {
            SetPercent(crop, CropEdge::Bottom, double(y0 + f) / Hc * 100);
        } else if (y1 < f) {
            // Setting the top to 0 passes through SetPercent, which stores kMinLeadingPercent.
            SetPercent(crop, CropEdge::Top, 0);
            SetPercent(crop, CropEdge::Bottom, double(f) / Hc * 100);
        } else {
            SetPercent(crop, CropEdge::Top, double(y1 - f) / Hc * 100);
        }
    } else {
        // The mirror case: a height edit sets g = height × aspect and moves a horizontal edge.
        const int g = RoundInt((y1 - y0) * aspect);
        if (Wc - x0 >= g) {
            SetPercent(crop, CropEdge::Right, double(x0 + g) / Wc * 100);
        } else if (x1 < g) {
            SetPercent(crop, CropEdge::Left, 0);
            SetPercent(crop, CropEdge::Right, double(g) / Wc * 100);
        } else {
            SetPercent(crop, CropEdge::Left, double(x1 - g) / Wc * 100);
        }
    }
    return accepted;
}

bool EditCropPixels(CropPixels& crop, CropEdge edge, std::string_view text, bool lock, int W, int H) {
    const std::optional<int> v = ParseWholeEntry(text);
    // Unlike percentage mode, unparsable pixel text changes nothing.
    if (!v) return false;
    SetPixels(crop, edge, *v);
    if (!lock || W <= 0 || H <= 0) return true;
    const double aspect = double(W) / H;
    if (edge == CropEdge::Left || edge == CropEdge::Right) {
        // The same following as in percentage mode, worked directly in photo pixels from the
        // already clamped edges.
        const int f = RoundInt((crop.right - crop.left) / aspect);
        if (H - crop.top >= f) {
            SetPixels(crop, CropEdge::Bottom, crop.top + f);
        } else if (crop.bottom < f) {
            SetPixels(crop, CropEdge::Top, 0);
            SetPixels(crop, CropEdge::Bottom, f);
        } else {
            SetPixels(crop, CropEdge::Top, crop.bottom - f);
        }
    } else {
        const int g = RoundInt((crop.bottom - crop.top) * aspect);
        if (W - crop.left >= g) {
            SetPixels(crop, CropEdge::Right, crop.left + g);
        } else if (crop.right < g) {
            SetPixels(crop, CropEdge::Left, 0);
            SetPixels(crop, CropEdge::Right, g);
        } else {
            SetPixels(crop, CropEdge::Left, crop.right - g);
        }
    }
    return true;
}

namespace {

std::string FullPrecision(double v) {
    char buf[40];
    // 17 significant digits let a double be formatted and parsed back to the same value, so the
    // text path does not shift edges.
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// The edges of one axis that the caller changed (against `before`), in the order that keeps a moving pair
// from running into itself. Edges the caller left alone are not written, so what a lock made them follow stays.
template <typename Edges, typename Value>
void SetPair(Edges& crop, Value before_lo, Value before_hi, Value want_lo, Value want_hi, CropEdge lo_edge,
             CropEdge hi_edge, const auto& edit) {
    // A pair moving down or left sets lo first and one moving up or right sets hi first. Otherwise
    // the clamp against the opposite edge would stop it: moving (10, 30) to (40, 60) with lo first
    // would cap left at 30.
    const bool lo_first = want_lo <= before_lo;
    for (int step = 0; step < 2; ++step) {
        const bool do_lo = (step == 0) == lo_first;
        // Edges whose wanted value equals the snapshot are skipped.
        if (do_lo && want_lo != before_lo) edit(crop, lo_edge, want_lo);
        if (!do_lo && want_hi != before_hi) edit(crop, hi_edge, want_hi);
    }
}

}  // namespace

void SetCropPercent(CropPercent& crop, const CropPercent& wanted, bool lock, int Wc, int Hc) {
    // Each change goes through the text editor, so the field clamps and the lock apply as if
    // typed; whether an entry was accepted is ignored.
    auto edit = [&](CropPercent& c, CropEdge e, double v) { EditCropPercent(c, e, FullPrecision(v), lock, Wc, Hc); };
    // The snapshot is taken before any edit, because a locked edit on one axis may move the other
    // axis before its own pair is compared.
    const CropPercent before = crop;
    SetPair(crop, before.left, before.right, wanted.left, wanted.right, CropEdge::Left, CropEdge::Right, edit);
    SetPair(crop, before.top, before.bottom, wanted.top, wanted.bottom, CropEdge::Top, CropEdge::Bottom, edit);
}

void SetCropPixels(CropPixels& crop, const CropPixels& wanted, bool lock, int W, int H) {
    auto edit = [&](CropPixels& c, CropEdge e, int v) { EditCropPixels(c, e, std::to_string(v), lock, W, H); };
    const CropPixels before = crop;
    SetPair(crop, before.left, before.right, wanted.left, wanted.right, CropEdge::Left, CropEdge::Right, edit);
    SetPair(crop, before.top, before.bottom, wanted.top, wanted.bottom, CropEdge::Top, CropEdge::Bottom, edit);
}

std::string CropSizeReadout(int width, int height) {
    std::string ratio = "0";
    if (width != 0) {
        // "0.###": at most three decimals, trailing zeros dropped.
        const int64_t thousandths = Round(double(height) / width * 1000);
        const int64_t whole = thousandths / 1000;
        int64_t frac = std::abs(thousandths % 1000);
        // A value between −1 and 0 has a whole part of 0, whose text carries no sign, so the minus
        // is added here; −1250 gives whole = −1, which has its own.
        ratio = (thousandths < 0 && whole == 0 ? "-" : "") + std::to_string(whole);
        if (frac != 0) {
            std::string digits = std::to_string(frac);
            // The fraction is padded to three digits before trailing zeros are removed: 5
            // thousandths gives 005, shown as 0.005.
            digits.insert(0, 3 - digits.size(), '0');
            while (digits.back() == '0') digits.pop_back();
            ratio += "." + digits;
        }
    }
    // For 800 × 600 the text is [Size:800*600]   Proportion 1:0.75.
    return "[Size:" + std::to_string(width) + "*" + std::to_string(height) + "]   Proportion 1:" + ratio;
}

CropArea CropPreviewArea(const CropPercent& crop, int Wc, int Hc) {
    const int x0 = RoundInt(Wc * crop.left / 100), x1 = RoundInt(Wc * crop.right / 100);
    const int y0 = RoundInt(Hc * crop.top / 100), y1 = RoundInt(Hc * crop.bottom / 100);
    // min and abs give a non-negative size even when a pair is reversed.
    return {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
}

CropReset CropPanelReset(int Wc, int Hc) {
    CropReset r;
    r.percent = {10, 10, 90, 90};
    // Both modes reset to 10 % … 90 %: a 1000-wide composition gives pixel edges 100 and 900.
    r.pixels = {RoundInt(Wc * 0.1), RoundInt(Hc * 0.1), RoundInt(Wc * 0.9), RoundInt(Hc * 0.9)};
    return r;
}

std::unique_ptr<CropLayer> MakeCropLayer(const CropPixels& pixels, const CropPercent& percent,
                                          bool percentage_mode, bool lock) {
    // Both edge sets are stored, and exactly one mode flag is set from percentage_mode.
    auto layer = std::make_unique<CropLayer>(pixels.left, pixels.top, pixels.right, pixels.bottom,
                                              percent.left, percent.top, percent.right, percent.bottom);
    layer->Crop_layer.Mode_pels = !percentage_mode;
    layer->Crop_layer.Mode_Bfb = percentage_mode;
    layer->Crop_layer.lock = lock;
    return layer;
}

CropArea CropPixelPreviewArea(const CropPixels& crop, int photo_width, int photo_height, int Wc, int Hc) {
    // The factors map photo pixels to composed pixels; a zero photo size falls back to 1.
    const double sx = photo_width > 0 ? double(Wc) / photo_width : 1.0;
    const double sy = photo_height > 0 ? double(Hc) / photo_height : 1.0;
    // Edges are clamped to half the int range, so the difference of two of them still fits an int
    // in abs.
    auto at = [](int edge, double s) { return int(std::clamp<int64_t>(Round(edge * s), INT32_MIN / 2, INT32_MAX / 2)); };
    const int x0 = at(crop.left, sx), x1 = at(crop.right, sx);
    const int y0 = at(crop.top, sy), y1 = at(crop.bottom, sy);
    return {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
}

CropBox CropFrameOnComposed(bool percent_mode, const CropPercent& percent, const CropPixels& pixels, double W,
                            double H, double scale_x, double scale_y) {
    const auto round = [](double v) { return double(Round(v)); };
    if (percent_mode)
        return {round(W * percent.left / 100), round(H * percent.top / 100), round(W * percent.right / 100),
                round(H * percent.bottom / 100)};
    // At scale 1 the pixel edges are used exactly, with no rounding.
    if (scale_x == 1.0 && scale_y == 1.0)
        return {double(pixels.left), double(pixels.top), double(pixels.right), double(pixels.bottom)};
    return {round(pixels.left * scale_x), round(pixels.top * scale_y), round(pixels.right * scale_x),
            round(pixels.bottom * scale_y)};
}

CropBox CropBoxForHandles(bool percent_mode, const CropPercent& percent, const CropPixels& pixels, double W,
                          double H) {
    // Unlike CropFrameOnComposed, these edges are not rounded, so hit tests use exact positions.
    if (percent_mode) return {W * percent.left / 100, H * percent.top / 100, W * percent.right / 100, H * percent.bottom / 100};
    return {double(pixels.left), double(pixels.top), double(pixels.right), double(pixels.bottom)};
}

std::optional<CropPercent> DraggedPercentCrop(const CropPercent& crop, bool moving, CropZone zone, double dxc,
                                              double dyc, double W, double H) {
    const CropBox box{crop.left, crop.top, crop.right, crop.bottom};
    // The canvas delta in composed pixels becomes a percentage of the composed size.
    const double dx = dxc / W * 100, dy = dyc / H * 100;
    const CropBox moved = moving ? MovePercentBox(box, dx, dy) : DragHandle(box, zone, dx, dy);
    // nullopt when nothing changed, for example zone kNone or a move already stopped at 0 or 100.
    if (moved == box) return std::nullopt;
    return CropPercent{moved.left, moved.top, moved.right, moved.bottom};
}

std::optional<CropPixels> DraggedPixelCrop(const CropPixels& crop, bool moving, CropZone zone, double dxc, double dyc,
                                           double W, double H, double scale_x, double scale_y) {
    const CropBox box{double(crop.left), double(crop.top), double(crop.right), double(crop.bottom)};
    // Composed deltas are divided by the preview scale into photo pixels, and W ÷ scale_x and H ÷
    // scale_y give the photo size that MovePixelBox keeps the box within.
    const double dx = dxc / scale_x, dy = dyc / scale_y;
    const CropBox moved =
        moving ? MovePixelBox(box, dx, dy, W / scale_x, H / scale_y).box : DragHandlePixels(box, zone, dx, dy);
    if (moved == box) return std::nullopt;
    return CropPixels{RoundInt(moved.left), RoundInt(moved.top), RoundInt(moved.right), RoundInt(moved.bottom)};
}

}  // namespace lumetra::editor
