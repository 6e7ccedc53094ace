#pragma once
// Colour reduction of a 24-bit picture: the adaptive palettes come from libimagequant; the fixed reductions
// (black and white by nearest colour or Stucki dithering, the 216-colour web palette with Floyd–Steinberg)
// are the published algorithms, written out so their results are exact and repeatable.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/codecs/image_data.h"
#include "core/codecs/output_options.h"
#include "core/imaging/bitmap.h"

namespace lumetra::codecs {

// A palette picture: width × height indexes, row-major, no padding.
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<PaletteColor> palette;
    std::vector<uint8_t> indexes;
    uint8_t at(int x, int y) const { return indexes[static_cast<size_t>(y) * width + x]; }
};

// The picture's own colours as the palette (in order of first appearance, row by row) when it has at most
// max_colors of them: every pixel kept exactly. Nothing when it has more.
std::optional<IndexedImage> ExactPalette(const Bitmap& src, int max_colors);

// An optimal palette of at most max_colors (2..256) that contains every colour of `fixed`, and the picture
// mapped to it. dither 0 maps each pixel to its nearest palette colour; 1 lets the library dither fully.
// A picture that has no more colours than fit (with those of `fixed`) keeps them exactly.
IndexedImage Quantize(const Bitmap& src, int max_colors, float dither = 1.0f,
                      std::span<const PaletteColor> fixed = {});

// Black and white only: palette {black, white} in that order, the library choosing the dithering.
IndexedImage QuantizeBlackWhite(const Bitmap& src);

// The palette the writers use for a palette depth: Colors16 and Colors256 adaptive; Mono the picture's own
// two colours when it has no more (a two-colour palette picture stays as it is), else black and white.
IndexedImage QuantizeToDepth(const Bitmap& src, Depth depth);

// The palette entry nearest to c (squared RGB distance; the first of equals), never `exclude`.
uint8_t NearestPaletteIndex(const std::vector<PaletteColor>& palette, Bgr c, int exclude = -1);

// The 216-colour web palette (6 levels per channel, red slowest) with Floyd–Steinberg error diffusion.
IndexedImage DitherWebPalette(const Bitmap& src);
const std::array<PaletteColor, 216>& WebPalette();

// The 20 static colours of the Windows system palette.
const std::array<PaletteColor, 20>& SystemColors();

// In place: every pixel becomes black or white, whichever is nearer.
void ReduceBlackWhiteNearest(Bitmap& pic);
// In place: black and white by Stucki error diffusion (weights 8 4 / 2 4 8 4 2 / 1 2 4 2 1, over 42).
void ReduceBlackWhiteStucki(Bitmap& pic);

}  // namespace lumetra::codecs
