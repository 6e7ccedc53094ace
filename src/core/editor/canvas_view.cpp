/*
 * Places the composed picture on the canvas and converts points between canvas, composed and photo
 * pixels. LayOutCanvas builds a CanvasLayout of margins, picture rectangle and display scale,
 * using FitRectangle in fit mode. The conversions and ZoomPercent only read that layout, so it has
 * to be rebuilt whenever the canvas or picture size changes.
 */
#include "core/editor/canvas_view.h"

#include "core/imaging/rounding.h"

namespace lumetra::editor {

IntRect FitRectangle(int cw, int ch, double aspect) {
    IntRect r;
    if (!(aspect > 0) || cw <= 0 || ch <= 0) return r;
    // Starts from the full height and narrows to the width if too wide, then the reverse; cw =
    // 800, ch = 600, aspect 2 gives w = 1200 > 800, so w = 800 and h = 400.
    double w = ch * aspect;
    double h = w / aspect;
    if (w > cw) {
        w = cw;
        h = cw / aspect;
    }
    if (h > ch) {
        h = ch;
        w = ch * aspect;
    }
    // The spare pixels p are rounded and split with the smaller half first: 600 − 400 = 200 gives
    // top 100 and bottom 500, while p = 5 gives 2 before and 3 after.
    auto span = [](int side, double length, int& lo, int& hi) {
        if (side > length) {
            const int p = RoundSat(side - length);
            lo = p / 2;
            hi = RoundSat(length) + p / 2;
        } else {
            lo = 0;
            hi = RoundSat(length);
        }
    };
    span(cw, w, r.left, r.right);
    span(ch, h, r.top, r.bottom);
    return r;
}

CanvasLayout LayOutCanvas(ViewMode requested, int cw, int ch, int W, int H) {
    CanvasLayout l;
    l.mode = requested;
    if (W <= 0 || H <= 0) return l;
    // Small pictures are never enlarged.
    if (l.mode == ViewMode::kFit && W < cw && H < ch) l.mode = ViewMode::kTrueSize;
    // At true size the display scale stays 1. A picture larger than the canvas either way gets
    // zero margins and is drawn from the origin, with scrolling.
    if (l.mode == ViewMode::kTrueSize) {
        l.scroll_x = W > cw;
        l.scroll_y = H > ch;
        if (cw >= W && ch >= H) {
            // Integer halves put an odd spare pixel on the right or bottom: cw = 801 and W = 400
            // give a left margin of 200 and a right margin of 201.
            l.margin_left = cw / 2 - W / 2;
            l.margin_top = ch / 2 - H / 2;
            l.margin_right = cw - W - l.margin_left;
            l.margin_bottom = ch - H - l.margin_top;
        }
        l.picture = {l.margin_left, l.margin_top, l.margin_left + W, l.margin_top + H};
        return l;
    }
    l.picture = FitRectangle(cw, ch, static_cast<double>(W) / H);
    l.margin_left = l.picture.left;
    l.margin_top = l.picture.top;
    l.margin_right = cw - l.picture.right;
    l.margin_bottom = ch - l.picture.bottom;
    // The scale comes from the rounded rectangle, so the x and y scales can differ slightly.
    l.display_scale_x = static_cast<double>(l.picture.width()) / W;
    l.display_scale_y = static_cast<double>(l.picture.height()) / H;
    return l;
}

int ZoomPercent(const CanvasLayout& layout) {
    const double percent = layout.display_scale_x * 100.0;
    // The negated test also sends NaN to 1.
    if (!(percent >= 1.0)) return 1;
    return percent > 1e6 ? 1000000 : static_cast<int>(Round(percent));
}

PointD CanvasToComposed(const CanvasLayout& layout, int x, int y, int scroll_x, int scroll_y) {
    return {(x + scroll_x - layout.margin_left) / layout.display_scale_x,
            (y + scroll_y - layout.margin_top) / layout.display_scale_y};
}

PointD ComposedToPhoto(PointD composed, double preview_scale_x, double preview_scale_y) {
    return {composed.x / preview_scale_x, composed.y / preview_scale_y};
}

IntPoint2 ComposedToCanvas(const CanvasLayout& layout, PointD composed, int scroll_x, int scroll_y) {
    // Scroll offsets are subtracted only at true size; in fit mode the picture does not scroll.
    const bool scrolled = layout.mode == ViewMode::kTrueSize;
    return {RoundSat(composed.x * layout.display_scale_x) + layout.margin_left - (scrolled ? scroll_x : 0),
            RoundSat(composed.y * layout.display_scale_y) + layout.margin_top - (scrolled ? scroll_y : 0)};
}

PointD DragFraction(const CanvasLayout& layout, int dx, int dy, int W, int H) {
    return {dx / layout.display_scale_x / W, dy / layout.display_scale_y / H};
}

}  // namespace lumetra::editor
