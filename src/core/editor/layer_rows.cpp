/*
 * Works out two things for the layer list's rows. The first is which zone of a row a pointer
 * position hits, tested against the eye and delete-mark constants with a few pixels of slack. The
 * second is each row's caption, chosen by the layer's ID with one helper per layer kind. The crop
 * and resize captions read 'from --> to', and the context's preview sizes and scales turn preview
 * lengths into photo pixels.
 */
#include "core/editor/layer_rows.h"

#include <cmath>

#include "core/imaging/rounding.h"
#include "core/layers/crop_layer.h"
#include "core/layers/frame_layer.h"
#include "core/layers/resize_layer.h"
#include "core/layers/text_layer.h"

namespace lumetra::editor {

RowZone LayerRowZoneAt(int x, int y, int row_width) {
    if (y < 0 || y >= kLayerRowHeight) return RowZone::kNone;
    // The eye zone spans x 9 … 44 and y 4 … 39: two pixels of slack on the left, one on the right,
    // nine above and eight below.
    if (x >= kEyeX - 2 && x <= kEyeX + kEyeWidth + 1 && y >= kEyeY - 9 && y <= kEyeY + kEyeHeight + 8)
        return RowZone::kEye;
    const int mark = DeleteMarkX(row_width);
    // The delete zone counts only while the mark lies clear of the eye, which needs mark > 51, so
    // a row narrower than 78 has none. In a 300-wide row the mark is at 274 and the zone covers x
    // 271 … 290 and y 12 … 31.
    if (mark > kEyeX + kEyeWidth + 8 && x >= mark - 3 && x <= mark + kDeleteMarkSide + 2 && y >= kDeleteMarkY - 3 &&
        y <= kDeleteMarkY + kDeleteMarkSide + 2)
        return RowZone::kDelete;
    return RowZone::kNone;
}

namespace {

std::string Size(int64_t w, int64_t h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

// A preview length divided by its scale gives photo pixels. A scale of zero or below leaves the
// length as it is.
int64_t ToPhoto(double v, double scale) {
    return scale > 0 ? Round(v / scale) : Round(v);
}

std::string TextCaption(const layers::TextLayer& layer) {
    if (layer.text.empty()) return {};
    const std::string& first = layer.text.front();
    // Takes only the first line of the first string, cut at the first CR or LF. When neither is
    // present, npos makes substr keep the whole string.
    return first.substr(0, first.find_first_of("\r\n"));
}

std::string FrameCaption(const layers::FrameLayer& layer) {
    std::string caption;
    // Each enabled part adds its word in a fixed order. With none enabled the caption is empty.
    if (layer.Frame_layer.Texture) caption += "Texture ";
    if (layer.Frame_layer.Frame) caption += "Pattern ";
    if (layer.Frame_layer.Outline) caption += "Outer Line";
    return caption;
}

std::string CropCaption(const layers::CropLayer& layer, const RowCaptionContext& c) {
    const double W = c.composed_width, H = c.composed_height;
    // First line: the composed preview's size brought back to photo pixels, then the arrow.
    std::string first = Size(ToPhoto(W, c.preview_scale_x), ToPhoto(H, c.preview_scale_y)) + " -->";
    const auto& r = layer.Crop_layer;
    int64_t a, b;
    // In percentage mode each edge is placed on the composed preview and rounded there. The span
    // between edges is then scaled back to photo pixels.
    if (r.Mode_Bfb) {
        const int64_t x0 = Round(r.rect_x / 100 * W), y0 = Round(r.rect_y / 100 * H);
        const int64_t x1 = Round(r.rect_x1 / 100 * W), y1 = Round(r.rect_y1 / 100 * H);
        a = ToPhoto(std::abs(double(x1 - x0)), c.preview_scale_x);
        b = ToPhoto(std::abs(double(y1 - y0)), c.preview_scale_y);
    } else {
        // Pixel mode already holds photo pixels. The span is taken in 64 bits, and abs makes the
        // order of the two edges irrelevant.
        a = std::abs(int64_t{r.trim_x1_old} - r.trim_x_old);
        b = std::abs(int64_t{r.trim_y1_old} - r.trim_y_old);
    }
    return first + "\n" + Size(a, b);
}

std::string ResizeCaption(const layers::ResizeLayer& layer, const RowCaptionContext& c) {
    std::string first = Size(c.photo_width, c.photo_height) + " -->";
    const layers::ResizePanelState p = layer.EffectivePanel();
    if (p.pixel_mode) {
        auto field = [](const std::optional<int32_t>& v) { return v ? std::to_string(*v) : std::string(); };
        return first + "\n" + field(p.pic_width) + "x" + field(p.pic_height);
    }
    return first + "\n??? x ???";
}

}  // namespace

std::string LayerRowCaption(const layers::Layer& layer, const RowCaptionContext& context) {
    // The static_casts rely on the ID matching the layer's real type. Image layers and any
    // unlisted ID get an empty caption.
    switch (layer.ID) {
        case layers::kTextLayer:
            return TextCaption(static_cast<const layers::TextLayer&>(layer));
        case layers::kFrameLayer:
            return FrameCaption(static_cast<const layers::FrameLayer&>(layer));
        case layers::kCropLayer:
            return CropCaption(static_cast<const layers::CropLayer&>(layer), context);
        case layers::kResizeLayer:
            return ResizeCaption(static_cast<const layers::ResizeLayer&>(layer), context);
        case layers::kNameLayer:
            return "Rename...";
        default:
            return {};
    }
}

}  // namespace lumetra::editor
