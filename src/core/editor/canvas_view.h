#pragma once
// Where the composed picture lies on the editor's canvas, and the mapping between canvas, composed and photo
// pixels. The canvas shows the picture at true size (scrolled when larger) or fitted, never enlarged.

namespace lumetra::editor {

struct IntRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    friend bool operator==(const IntRect&, const IntRect&) = default;
};

// The largest rectangle of aspect (width ÷ height) that fits a cw × ch area, centred; the spare pixels are
// split with the odd one going right (or down). The image panel's logo preview fits the same way.
IntRect FitRectangle(int cw, int ch, double aspect);

enum class ViewMode { kTrueSize = 1, kFit = 2 };

struct CanvasLayout {
    ViewMode mode = ViewMode::kFit;  // fit falls back to true size for a picture smaller than the canvas
    IntRect picture;                 // where the displayed picture lies on the canvas
    double display_scale_x = 1.0;    // displayed pixels per composed pixel
    double display_scale_y = 1.0;
    int margin_left = 0, margin_top = 0, margin_right = 0, margin_bottom = 0;
    bool scroll_x = false;           // the picture is wider (taller) than the canvas at true size
    bool scroll_y = false;
};

// The layout of a W × H composed picture on a cw × ch canvas in the requested mode. At true size a picture
// that fits both ways is centred; one that does not is drawn from the scroll position at the canvas's corner.
CanvasLayout LayOutCanvas(ViewMode requested, int cw, int ch, int W, int H);

// The zoom read-out beside the preview: displayed pixels per pixel of the composition, in whole percent (at
// least 1), so true size reads 100 %. A large photo is composed reduced for the preview (and a resize layer
// may set the composition's size itself), so this is the preview's zoom; the full-screen view shows the
// output's own pixels.
int ZoomPercent(const CanvasLayout& layout);

struct PointD {
    double x = 0;
    double y = 0;
};

// A canvas point in composed pixels: (x + scroll − margin) ÷ display scale.
PointD CanvasToComposed(const CanvasLayout& layout, int x, int y, int scroll_x, int scroll_y);
// A composed point in the photo's own pixels: composed ÷ preview scale.
PointD ComposedToPhoto(PointD composed, double preview_scale_x, double preview_scale_y);
// A composed point on the canvas (the crop overlay): round(composed × display scale) + margin − scroll; the
// scroll counts only at true size.
struct IntPoint2 {
    int x = 0;
    int y = 0;
};
IntPoint2 ComposedToCanvas(const CanvasLayout& layout, PointD composed, int scroll_x, int scroll_y);

// A watermark dragged by (dx, dy) canvas pixels moves its X and Y (fractions of the W × H composed picture)
// by dx ÷ display scale ÷ W and dy ÷ display scale ÷ H.
PointD DragFraction(const CanvasLayout& layout, int dx, int dy, int W, int H);

}  // namespace lumetra::editor
