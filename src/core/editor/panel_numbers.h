#pragma once
// The numbers the editor's panels show and store, each computed by one rule here so that every panel agrees
// (the text, image and frame panels all turn an opacity percentage into the same 0 … 255 value). A panel
// copies these into its controls and does no arithmetic of its own.

#include <string>

#include "core/layers/layer.h"

namespace lumetra::editor {

// Opacity: the read-out in percent beside a 0 … 255 slider, and the slider value a typed percentage sets.
// Both round half to even, like every rounding of the engine: 30 % is 76, 70 % is 178.
int OpacityFromPercent(int percent);
int PercentFromOpacity(int opacity);

// The image panel's X and Y fields: the logo's place as a fraction of the picture, shown in whole percent.
int PositionPercent(double fraction);
double PositionFraction(int percent);
// Where the logo goes when the user switches between one logo and tiles: tiles start at the top left corner
// just outside the picture (−10 %, so the first row and column are cut like the rest), one logo at 0.
double LogoStartPosition(bool tiled);

// The image panel's scale read-outs beside the width and height sliders (which run in percent): the slider's
// value ÷ 100 as the field shows it ("1", "0.5", "1.25"), and the slider value a typed number sets (1 when
// the entry is not a number; the caller keeps it within the slider's range).
std::string ScaleReadout(int slider_percent);
int ScaleSliderValue(double typed);

// Auto-size for a logo: its width as a share of the preview's width, and its height as a share of its width,
// for a logo of logo_width × logo_height pixels drawn at the two slider percentages on a photo of
// photo_width × photo_height that the editor previews at preview_width × preview_height. Nothing when the
// logo is empty.
struct LogoRatios {
    double x = 0;
    double y = 0;
};
LogoRatios LogoAutoSizeRatios(int logo_width, int logo_height, int width_percent, int height_percent,
                              int photo_width, int photo_height, int preview_width, int preview_height);

// The preview scales of a photo shown at preview_width × preview_height (1 where a size is unknown).
layers::PreviewScales PreviewScalesOf(int photo_width, int photo_height, int preview_width, int preview_height);

// "Size on this photo": a picture measured on the preview (preview pixels), in the photo's own pixels.
// Without a preview size the measurement is already in the photo's pixels.
layers::BoxSize SizeOnPhoto(layers::BoxSize on_preview, int preview_width, int preview_height, int photo_width,
                            int photo_height);

}  // namespace lumetra::editor
