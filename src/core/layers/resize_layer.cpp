#include "core/layers/resize_layer.h"

#include <algorithm>

#include "core/imaging/filtered_resample.h"
#include "core/imaging/rounding.h"

namespace lumetra::layers {

ResizeSize ResizeTarget(const ResizePanelState& panel, int W, int H, bool keep_proportions) {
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
    return {int(std::min<int64_t>(w, TFastBMP::kMaxSide)), int(std::min<int64_t>(h, TFastBMP::kMaxSide))};
}

int32_t SmoothIndex(const std::string& filter) {
    if (filter == "Sharpen") return 1;
    if (filter == "Sawtooth") return 2;
    return 0;
}

bool ResizeImage(TFastBMP& image, int w, int h, int32_t smooth) {
    if (image.empty() || (w == image.Width && h == image.Height)) return false;
    if (smooth == 1 || smooth == 2) {
        // The filtered resamplers need more than one pixel on each side.
        if (w <= 1 || h <= 1) return false;
        TFastBMP out(w, h);
        FilteredResize(image, out, smooth == 1 ? ResampleFilter::Lanczos3 : ResampleFilter::Box);
        image = std::move(out);
        return true;
    }
    TFastBMP out(w, h);
    image.SmoothResize(out);
    image = std::move(out);
    return true;
}

TResizeLayer::TResizeLayer() : TLayer(kResizeLayer) {}

std::unique_ptr<TLayer> TResizeLayer::Clone() const { return std::make_unique<TResizeLayer>(*this); }

ResizePanelState TResizeLayer::EffectivePanel() const {
    if (panel_state) return *panel_state;
    ResizePanelState state;
    if (Resize_layer.width == -1 && Resize_layer.height == -1) {
        state.pixel_mode = false;  // percentages, which the record does not keep: 100 %
    } else {
        state.pic_width = Resize_layer.width;
        state.pic_height = Resize_layer.height;
    }
    return state;
}

DrawResult TResizeLayer::Draw(TFastBMP image, const PreviewScales& /*scales*/, const RenderContext& /*ctx*/) const {
    if (image.empty()) return {std::move(image), {}};
    const ResizeSize target = ResizeTarget(EffectivePanel(), image.Width, image.Height, Resize_layer.lock);
    ResizeImage(image, target.width, target.height, Resize_layer.smooth);
    return {std::move(image), {}};
}

}  // namespace lumetra::layers
