#pragma once
// The range of every number field of the editor's panels, in one table: a field's arrows step within it and
// the check of a typed entry brings the entry into it, so what a field offers and what the engine keeps
// never disagree.

namespace lumetra::editor {

struct FieldRange {
    int minimum = 0;
    int maximum = 0;
    int step = 1;  // one press of an arrow or one notch of the wheel
};

// The text panel.
inline constexpr FieldRange kTextSizeRange{0, 1000, 1};  // the size list (the character width)
inline constexpr FieldRange kCharWidthRange{0, 1000, 10};
inline constexpr FieldRange kCellHeightRange{0, 2000, 10};
inline constexpr FieldRange kRowSpacingRange{0, 10000, 10};
inline constexpr FieldRange kTextShadowDistanceRange{-256, 256, 1};
inline constexpr FieldRange kTextShadowSoftnessRange{0, 5, 1};
// The centre of the text in percent of the picture.
inline constexpr FieldRange kTextPositionRange{-50, 150, 50};

// The text and image panels.
inline constexpr FieldRange kOpacityRange{0, 255, 1};         // the slider
inline constexpr FieldRange kOpacityPercentRange{0, 100, 10};  // the number beside it
inline constexpr FieldRange kRotationRange{0, 360, 5};
inline constexpr FieldRange kTileSpacingRange{1, 500, 1};

// The image panel.
inline constexpr FieldRange kLogoShadowDistanceRange{-256, 256, 1};
inline constexpr FieldRange kLogoShadowSoftnessRange{0, 10, 1};
inline constexpr FieldRange kLogoKeyToleranceRange{0, 256, 1};
// The logo's place in percent of the picture (a tiled logo starts at −10 %).
inline constexpr FieldRange kLogoPositionRange{-10, 110, 1};

// The frame panel.
inline constexpr FieldRange kFrameSizeRange{0, 1000, 10};
inline constexpr FieldRange kFrameLineWidthRange{1, 1000, 1};
inline constexpr FieldRange kPatternOffsetRange{-10000, 10000, 1};
inline constexpr FieldRange kPatternOpacityPercentRange{0, 100, 10};
inline constexpr FieldRange kOutlineDistanceRange{0, 1000, 5};

// The crop panel: edges in percent of the picture, and in pixels of the photo at full size.
inline constexpr FieldRange kCropPercentRange{0, 100, 1};
inline constexpr FieldRange kCropPixelRange{0, 10000, 1};

// The resize panel: the pixel fields (0 leaves a side as it is), the percentages, and the target of the
// proportional modes (a side, or each side of the box).
inline constexpr FieldRange kResizeWidthRange{0, 8888, 1};
inline constexpr FieldRange kResizeHeightRange{0, 6666, 1};
inline constexpr FieldRange kResizePercentRange{1, 999, 1};
inline constexpr FieldRange kResizeTargetRange{1, 10000, 1};

}  // namespace lumetra::editor
