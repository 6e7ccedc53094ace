#pragma once
// The crop panel's arithmetic, kept out of the GUI: checking what is typed into the edge fields, making the
// other axis follow when the photo's proportion is locked, the reset values and the read-outs. The editor
// only copies these values into its controls and into the selected crop layer.

#include <memory>
#include <string>
#include <string_view>

#include "core/layers/crop_layer.h"

namespace lumetra::editor {

// The panel works on these records of the layers.
using layers::CropLayer;
using layers::TMyCrop_LAYER;

// Shown (OK only) when an edge field holds something that is not a number.
inline constexpr std::string_view kCropDigitMessage = "This field takes whole numbers only.";

enum class CropEdge { Left, Top, Right, Bottom };

// The four edges in percent of the canvas image's width or height.
struct CropPercent {
    double left = 20, top = 20, right = 80, bottom = 80;
    bool operator==(const CropPercent&) const = default;
};

// The four edges in pixels of the photo at full size (the pixel fields; 0 … 10000).
struct CropPixels {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const CropPixels&) const = default;
};

// Applies text typed into one percentage field. Not a number (or −1): rejected, and the field takes 1
// (left, top) or 100 (right, bottom) as the panel writes it back. Then left and top stay within 0.0001 … their
// opposite edge, right and bottom within their opposite edge … 100. With lock, the other axis follows so
// that the crop keeps the Wc : Hc proportion of the canvas image. Returns false when rejected (show
// kCropDigitMessage).
bool EditCropPercent(CropPercent& crop, CropEdge edge, std::string_view text, bool lock, int Wc, int Hc);

// The same for the pixel fields on a photo of W × H: an entry that is not an integer is rejected and the
// field keeps its last good value; left ≤ right and top ≤ bottom are kept; with lock the other axis follows
// the photo's proportion.
bool EditCropPixels(CropPixels& crop, CropEdge edge, std::string_view text, bool lock, int W, int H);

// Several edges set at once (the canvas's crop drags): each edge that differs goes through its field's rules
// above in turn, an edge that moves outward before the one it would otherwise run into (a box moved to the
// right writes its right edge first). Edges left as they were are not written, so what a lock made follow
// stays.
void SetCropPercent(CropPercent& crop, const CropPercent& wanted, bool lock, int Wc, int Hc);
void SetCropPixels(CropPixels& crop, const CropPixels& wanted, bool lock, int W, int H);

// "[Size:" w "*" h "]   Proportion 1:" h ÷ w with up to three decimals.
std::string CropSizeReadout(int width, int height);

// The area of the canvas image (Wc × Hc) the small crop view shows.
struct CropArea {
    int x = 0, y = 0, width = 0, height = 0;
};
CropArea CropPreviewArea(const CropPercent& crop, int Wc, int Hc);
// The same for pixel edges, which are of the photo (photo_width × photo_height) while the composed picture
// is its Wc × Hc preview.
CropArea CropPixelPreviewArea(const CropPixels& crop, int photo_width, int photo_height, int Wc, int Hc);

// "Reset": 10 % … 90 % on both axes, and the same edges in pixels of the canvas image.
struct CropReset {
    CropPercent percent;
    CropPixels pixels;
};
CropReset CropPanelReset(int Wc, int Hc);

// The crop layer the panel's add button makes: pixel edges and percentages both kept, the mode chosen by
// percentage_mode.
std::unique_ptr<CropLayer> MakeCropLayer(const CropPixels& pixels, const CropPercent& percent,
                                          bool percentage_mode, bool lock);

}  // namespace lumetra::editor
