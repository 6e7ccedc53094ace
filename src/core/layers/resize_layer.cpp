#include "core/layers/resize_layer.h"

#include <algorithm>

#include "core/imaging/filtered_resample.h"
#include "core/imaging/rounding.h"

namespace lumetra::layers {

namespace {

ResizeSize Capped(int64_t w, int64_t h) {
    return {int(std::clamp<int64_t>(w, 1, Bitmap::kMaxSide)), int(std::clamp<int64_t>(h, 1, Bitmap::kMaxSide))};
}

// The proportional modes: both sides scale by num ÷ den, the side that sets the scale lands exactly on its
// target. Nothing to reach (a target of 0) keeps the size.
ResizeSize ProportionalTarget(const ResizePanelState& panel, int W, int H) {
    int64_t num = 0, den = 1;
    switch (panel.mode) {
        case ResizeMode::kLongSide: num = panel.side, den = std::max(W, H); break;
        case ResizeMode::kShortSide: num = panel.side, den = std::min(W, H); break;
        case ResizeMode::kWidth: num = panel.side, den = W; break;
        case ResizeMode::kHeight: num = panel.side, den = H; break;
        case ResizeMode::kFitInside:
            if (panel.fit_width <= 0 || panel.fit_height <= 0) return {W, H};
            // The width limits when fit_width ÷ W ≤ fit_height ÷ H.
            if (int64_t{panel.fit_width} * H <= int64_t{panel.fit_height} * W)
                num = panel.fit_width, den = W;
            else
                num = panel.fit_height, den = H;
            break;
        case ResizeMode::kPanel: return {W, H};
    }
    if (num <= 0 || den <= 0) return {W, H};
    if (panel.never_enlarge && num >= den) return {W, H};
    const auto scaled = [&](int v) { return v == den ? num : Round(double(v) * double(num) / double(den)); };
    return Capped(scaled(W), scaled(H));
}

}  // namespace

ResizeSize ResizeTarget(const ResizePanelState& panel, int W, int H, bool keep_proportions) {
    if (panel.mode != ResizeMode::kPanel) return W > 0 && H > 0 ? ProportionalTarget(panel, W, H) : ResizeSize{W, H};
    int64_t w, h;
    if (panel.pixel_mode) {
        w = panel.pic_width.value_or(W);
        h = panel.pic_height.value_or(H);
    } else {
        w = Round(panel.width_percent / 100.0 * W);
        h = Round(panel.height_percent / 100.0 * H);
    }
    // Nothing sensible shrinks a side to nothing; such a target keeps the side.
    if (w <= 0) w = W;
    if (h <= 0) h = H;
    if (keep_proportions && panel.pixel_mode && W > 0 && H > 0) {
        const double to_height = static_cast<double>(H) / W;
        const bool same_proportions = Round(w * to_height) == h || Round(h / to_height) == w;
        if (!same_proportions) {
            if (static_cast<double>(w) * H <= static_cast<double>(h) * W)
                h = std::max<int64_t>(1, Round(w * to_height));  // the width is the limit
            else
                w = std::max<int64_t>(1, Round(h / to_height));
        }
    }
    if (panel.never_enlarge && (w > W || h > H)) {
        // A resize that keeps proportions keeps the photo as it is; one that does not still may shrink a side.
        const bool proportional = !panel.pixel_mode || keep_proportions;
        if (proportional) return {W, H};
        w = std::min<int64_t>(w, W);
        h = std::min<int64_t>(h, H);
    }
    return {int(std::min<int64_t>(w, Bitmap::kMaxSide)), int(std::min<int64_t>(h, Bitmap::kMaxSide))};
}

ResizeSize ResizeTargetAtScale(const ResizePanelState& panel, int W, int H, bool keep_proportions,
                               const PreviewScales& scales) {
    if (panel.mode == ResizeMode::kPanel || scales.AtOutputSize() || scales.x <= 0 || scales.y <= 0)
        return ResizeTarget(panel, W, H, keep_proportions);
    // The preview shows the photo reduced: the target is the full-size one, reduced the same way.
    const int full_w = std::max(1, RoundSat(W / scales.x));
    const int full_h = std::max(1, RoundSat(H / scales.y));
    const ResizeSize full = ResizeTarget(panel, full_w, full_h, keep_proportions);
    if (full.width == full_w && full.height == full_h) return {W, H};
    return Capped(Round(full.width * scales.x), Round(full.height * scales.y));
}

int32_t SmoothIndex(const std::string& filter) {
    if (filter == "Sharpen") return 1;
    if (filter == "Sawtooth") return 2;
    return 0;
}

bool ResizeImage(Bitmap& image, int w, int h, int32_t smooth) {
    if (image.empty() || (w == image.Width && h == image.Height)) return false;
    if (smooth == 1 || smooth == 2) {
        // The filtered resamplers need more than one pixel on each side.
        if (w <= 1 || h <= 1) return false;
        Bitmap out(w, h);
        FilteredResize(image, out, smooth == 1 ? ResampleFilter::Lanczos3 : ResampleFilter::Box);
        image = std::move(out);
        return true;
    }
    Bitmap out(w, h);
    image.SmoothResize(out);
    image = std::move(out);
    return true;
}

ResizeLayer::ResizeLayer() : Layer(kResizeLayer) {}

std::unique_ptr<Layer> ResizeLayer::Clone() const { return std::make_unique<ResizeLayer>(*this); }

ResizePanelState PanelFromRecord(const TMyResize_LAYER& record) {
    ResizePanelState state;
    if (record.width == -1 && record.height == -1) {
        state.pixel_mode = false;  // percentages, which the record does not keep: 100 %
    } else {
        state.pic_width = record.width;
        state.pic_height = record.height;
    }
    return state;
}

ResizePanelState ResizeLayer::EffectivePanel() const {
    if (panel_state) return *panel_state;
    return PanelFromRecord(Resize_layer);
}

DrawResult ResizeLayer::Draw(Bitmap image, const PreviewScales& scales, const RenderContext& /*ctx*/) const {
    if (image.empty()) return {std::move(image), {}};
    const ResizeSize target =
        ResizeTargetAtScale(EffectivePanel(), image.Width, image.Height, Resize_layer.lock, scales);
    ResizeImage(image, target.width, target.height, Resize_layer.smooth);
    return {std::move(image), {}};
}

}  // namespace lumetra::layers
