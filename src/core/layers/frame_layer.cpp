/*
 * Draws the frame layer on the composed picture in three optional stages. First a tiled texture,
 * with an optional line, is blended through a rectangle, ellipse or diamond mask. Next the photo
 * may be shifted, and a pattern picture is stretched over the whole image and blended through its
 * own opacity mask. Last comes a band of outline rectangles, which may sit on a grown border. When
 * relative_size_percent is set, Draw first derives a working record with RelativeFrameRecord.
 * Pictures come through the context's PictureCache or a one-off cache. The diamond points go back
 * in the result so KeepMeasurements can store them.
 */
#include "core/layers/frame_layer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "core/imaging/blend.h"
#include "core/imaging/blur.h"
#include "core/imaging/filtered_resample.h"
#include "core/imaging/rounding.h"
#include "core/layers/anchored_placement.h"
#include "core/layers/picture_cache.h"
#include "core/layers/shape_fill.h"

namespace lumetra::layers {

namespace {

constexpr Bgr kWhite{255, 255, 255};
constexpr Bgr kBlack{0, 0, 0};

// Limits of the outer lines: the band is 1 … 1000 lines, the margin at most 1000 pixels either way.
constexpr int kMaxOutlineWidth = 1000;
constexpr int kMaxOutlineDistance = 1000;

// Colours are 0x00BBGGRR, so shift 0 is red and shift 16 is blue; Between builds Bgr from shifts
// 16, 8, 0 in that order.
uint8_t Channel(Color c, int shift) { return uint8_t((uint32_t(c) >> shift) & 0xFF); }

// c1 + k · (c2 − c1) / d per channel, rounded to a byte.
Bgr Between(Color c1, Color c2, int k, int d) {
    auto mix = [&](int shift) {
        const int a = Channel(c1, shift), b = Channel(c2, shift);
        return ClampByte(static_cast<int>(Round(a + double(k) * (b - a) / d)));
    };
    return Bgr{mix(16), mix(8), mix(0)};
}

// src drawn onto dst with its top-left at (dx, dy), which may be negative; what falls outside is lost.
void DrawShifted(const Bitmap& src, Bitmap& dst, int dx, int dy) {
    // The source's top-left corner is clipped away for negative offsets. With dx = −5, source
    // column 5 lands at column 0; with dx = 5, source column 0 lands at column 5.
    const int sx = std::max(0, -dx), sy = std::max(0, -dy);
    const int x = std::max(0, dx), y = std::max(0, dy);
    const int cx = src.Width - sx, cy = src.Height - sy;
    if (cx <= 0 || cy <= 0 || x >= dst.Width || y >= dst.Height) return;
    src.CopyRect(dst, x, y, sx, sy, cx, cy);
}

}  // namespace

// One to three lines take the given colours in order. Longer bands run from c1 to c2 over the
// first n/2 lines and from c2 to c3 over the rest, each line one step past the previous. So for n
// = 4 the lines are: the midpoint of c1 and c2, then c2, then the midpoint of c2 and c3, then c3.
std::vector<Bgr> OutlineStrip(int n, Color c1, Color c2, Color c3) {
    std::vector<Bgr> strip;
    if (n <= 0) return strip;
    if (n <= 3) {
        const Color three[3] = {c1, c2, c3};
        for (int i = 0; i < n; ++i) strip.push_back(ToFColor(three[i]));
        return strip;
    }
    const int h = n / 2;
    for (int i = 0; i < h; ++i) strip.push_back(Between(c1, c2, i + 1, h));
    for (int i = h; i < n; ++i) strip.push_back(Between(c2, c3, i - h + 1, n - h));
    return strip;
}

// When the loaded and wanted pattern indices differ, Draw reads Frame_Path for that draw instead
// of using frame_map.
FrameLayer::FrameLayer(const Bitmap& pattern, const Bitmap& pattern_opacity, int32_t pattern_index_loaded,
                         int32_t pattern_index)
    : Layer(kFrameLayer), frame_map(Bitmap::CreateCopy(pattern)), frame_mask(Bitmap::CreateCopy(pattern_opacity)) {
    Frame_layer.frame_index_old = pattern_index_loaded;
    Frame_layer.frame_index_new = pattern_index;
}

FrameLayer::FrameLayer(const FrameLayer& other)
    : Layer(other),
      Frame_layer(other.Frame_layer),
      Texture_Path(other.Texture_Path),
      Frame_Path(other.Frame_Path),
      frame_map(Bitmap::CreateCopy(other.frame_map)),
      frame_mask(Bitmap::CreateCopy(other.frame_mask)),
      relative_size_percent(other.relative_size_percent) {}

std::unique_ptr<Layer> FrameLayer::Clone() const { return std::make_unique<FrameLayer>(*this); }

// Stores the diamond that Draw reported in its measurements, so the record keeps the shape's
// points.
void FrameLayer::KeepMeasurements(const LayerMeasurements& measured) {
    if (measured.texture_diamond) Frame_layer.texture_point = *measured.texture_diamond;
}

namespace {

// The texture picture flattened onto white, scaled to the preview; through the context's cache when it has
// one.
std::shared_ptr<const Bitmap> ScaledTexture(const PictureReader& reader, const std::filesystem::path& path,
                                              const PreviewScales& scales, const RenderContext& ctx) {
    if (ctx.picture_cache) return ctx.picture_cache->Texture(reader, path, scales.x, scales.y);
    // A throwaway cache gives the same read-and-scale path without keeping the result.
    PictureCache once;
    return once.Texture(reader, path, scales.x, scales.y);
}

std::shared_ptr<const PatternPicture> ReadPattern(const PictureReader& reader, const std::filesystem::path& path,
                                                  const RenderContext& ctx) {
    if (ctx.picture_cache) return ctx.picture_cache->Pattern(reader, path);
    PictureCache once;
    return once.Pattern(reader, path);
}

}  // namespace

// The mask is white outside the shape and black inside. The inset is Texture_line_Size scaled by
// the horizontal scale on both axes: W=200, size 10 and scale 0.5 give s=5 and r=195. Type 1 is an
// ellipse, type 2 a diamond, and any other type a rectangle.
Bitmap TextureMask(const TMyFrame_LAYER& rec, int W, int H, const PreviewScales& scales,
                     std::array<IntPoint, 5>* diamond) {
    const double pws = scales.x;
    const int size = rec.Texture_line_Size;
    const int s = RoundSat(size * pws);
    const int r = RoundSat(W - size * pws);
    const int b = RoundSat(H - size * pws);
    Bitmap mask(W, H);
    mask.Fill(kWhite);
    switch (rec.Texture_line_Type) {
        case 1:
            FillEllipse(mask, s, s, r, b, kBlack);
            break;
        case 2: {
            // The diamond runs top, right, bottom, left and back to top, so the polyline drawn
            // from it closes.
            const std::array<IntPoint, 5> points{IntPoint{W / 2, s}, IntPoint{r, H / 2}, IntPoint{W / 2, b},
                                                 IntPoint{s, H / 2}, IntPoint{W / 2, s}};
            FillPolygon(mask, points, kBlack);
            if (diamond) *diamond = points;
            break;
        }
        default:
            FillRect(mask, s, s, r, b, kBlack);
            break;
    }
    return mask;
}

bool FrameLayer::LoadPattern(const PictureReader& reader) {
    // Returns false without reading when the wanted pattern is already loaded or its file is
    // absent.
    if (Frame_layer.frame_index_old == Frame_layer.frame_index_new) return false;
    if (!reader.Exists(Frame_Path)) return false;
    return SetPattern(reader.Read(Frame_Path));
}

bool FrameLayer::SetPattern(const codecs::DecodedImage& picture) {
    // A pattern frame without transparency would hide the whole photo; such files are not patterns.
    if (!picture.has_alpha()) return false;
    Bitmap map = Bitmap::CreateCopy(picture.bitmap);
    Bitmap mask = AlphaAsGrey(picture);
    frame_map = std::move(map);
    frame_mask = std::move(mask);
    // Marking the wanted index as loaded stops LoadPattern and Draw from reading the file again.
    Frame_layer.frame_index_old = Frame_layer.frame_index_new;
    return true;
}

namespace {

// The texture part laid out for one image size: the tiled texture with its lines, and its mask.
struct TexturePlate {
    Bitmap textured;  // empty when the texture is
    Bitmap mask;
    std::optional<std::array<IntPoint, 5>> diamond;
};

// The mask is built even when the texture is empty. The diamond is kept only for type 2.
TexturePlate BuildTexturePlate(const TMyFrame_LAYER& rec, const Bitmap& texture, int W, int H,
                               const PreviewScales& scales) {
    const double pws = scales.x;
    TexturePlate plate;
    std::array<IntPoint, 5> diamond{};
    plate.mask = TextureMask(rec, W, H, scales, &diamond);
    if (rec.Texture_line_Type == 2) plate.diamond = diamond;
    if (texture.empty()) return plate;
    Bitmap textured(W, H);
    texture.Tile(textured, 0);
    if (rec.Texture_line) {
        const Bgr lc = ToFColor(rec.Texture_line_color);
        const int size = rec.Texture_line_Size;
        if (rec.Texture_line_Type == 0) {
            // A band of 1-pixel rectangles just outside the shape.
            const int lines = RoundSat(rec.Texture_Line_Width * pws);
            // Rectangles inset past the middle are empty and those outside the image invisible, so only the
            // lines in between are drawn (a hostile width cannot stall the draw).
            const double reach = std::max(W, H) / std::max(pws, 1e-9) + 1;
            // A rectangle inset by (size − i)·scale lies beyond the image when i < size − reach,
            // so the loop starts past those. For example, size 10000 on a 1000 × 1000 image at
            // scale 1 gives reach 1001 and a first line of 8999.
            const double first = std::max(1.0, std::floor(size - reach));
            // When first exceeds lines, the start is lines + 1 and no rectangle is drawn.
            for (int i = first > lines ? lines + 1 : int(first); i <= lines; ++i) {
                const double inset = (double(size) - i) * pws;
                // The inset shrinks as i grows; once it rounds below zero, the remaining lines
                // would lie outside the image.
                if (RoundSat(inset) < 0) break;
                FrameRect(textured, RoundSat(inset), RoundSat(inset), RoundSat(W - inset), RoundSat(H - inset), lc);
            }
        } else {
            // Ellipse and diamond lines use a pen one unit wider than the line width, scaled to
            // the preview.
            const int pen = RoundSat((rec.Texture_Line_Width + 1) * pws);
            if (rec.Texture_line_Type == 1)
                FrameEllipse(textured, RoundSat(size * pws), RoundSat(size * pws), RoundSat(W - size * pws),
                             RoundSat(H - size * pws), pen, lc);
            else
                FramePolyline(textured, diamond, pen, lc);
        }
    }
    // Without a line the inside edge is softened instead.
    if (!rec.Texture_line) Blur(plate.mask, 1);
    plate.textured = std::move(textured);
    return plate;
}

}  // namespace

// One pixel count replaces the texture inset, the texture line width and the outline width. The
// outline distance is replaced only when positive, so a zero or negative distance keeps its
// meaning. For a 600 × 400 preview at scale 0.5 and 5%, the full size is 1200 × 800 and the side
// is 40. Non-positive inputs return rec unchanged.
TMyFrame_LAYER RelativeFrameRecord(const TMyFrame_LAYER& rec, double size_percent, int W, int H,
                                   const PreviewScales& scales) {
    TMyFrame_LAYER out = rec;
    if (!(size_percent > 0) || W <= 0 || H <= 0 || scales.x <= 0 || scales.y <= 0) return out;
    // The record's lengths are output pixels that drawing reduces by the preview scale, so the share is
    // taken of the photo's full size.
    const int full_w = std::max(1, RoundSat(W / scales.x)), full_h = std::max(1, RoundSat(H / scales.y));
    const int side = ShortSideShare(size_percent, full_w, full_h);
    out.Texture_line_Size = side;
    out.Texture_Line_Width = side;
    out.Outline_width = side;
    if (out.Outline_Frame_width > 0) out.Outline_Frame_width = side;
    return out;
}

DrawResult FrameLayer::Draw(Bitmap image, const PreviewScales& scales, const RenderContext& ctx) const {
    DrawResult result;
    const TMyFrame_LAYER rec = relative_size_percent
                                   ? RelativeFrameRecord(Frame_layer, *relative_size_percent, image.Width,
                                                         image.Height, scales)
                                   : Frame_layer;
    const double pws = scales.x, phs = scales.y;
    const PictureReader& reader = ctx.pictures ? *ctx.pictures : FilePictureReader();

    if (rec.Texture && !image.empty() && reader.Exists(Texture_Path)) {
        const int W = image.Width, H = image.Height;
        auto build = [&] { return BuildTexturePlate(rec, *ScaledTexture(reader, Texture_Path, scales, ctx), W, H, scales); };
        // The editor redraws the same plate while a watermark is dragged; output sizes vary from photo to
        // photo and are too large to keep.
        std::shared_ptr<const TexturePlate> plate;
        if (ctx.picture_cache && !ctx.BatchRunning) {
            // The key holds the size, both scales and every record field BuildTexturePlate reads,
            // so a change to any of them builds a new plate.
            const std::string key = std::to_string(W) + "x" + std::to_string(H) + " " + std::to_string(scales.x) +
                                    " " + std::to_string(scales.y) + " " + std::to_string(rec.Texture_line_Type) +
                                    " " + std::to_string(rec.Texture_line_Size) + " " +
                                    std::to_string(rec.Texture_line) + " " + std::to_string(rec.Texture_Line_Width) +
                                    " " + std::to_string(rec.Texture_line_color);
            plate = ctx.picture_cache->Derived<TexturePlate>(reader, Texture_Path, key, build);
        } else {
            plate = std::make_shared<const TexturePlate>(build());
        }
        // Reported even when the texture picture is empty, because the diamond comes from the mask
        // alone.
        if (plate->diamond) result.measured.texture_diamond = plate->diamond;
        if (!plate->textured.empty()) BlendMasked(plate->textured, plate->mask, image, 0, 0, rec.Texture_Opacity);
    }

    if (rec.Frame && !image.empty()) {
        // Another pattern than the one loaded is read for this draw.
        const Bitmap* pattern = &frame_map;
        const Bitmap* pattern_mask = &frame_mask;
        std::shared_ptr<const PatternPicture> wanted;
        // A pattern other than the loaded one is read, through the cache, only when its file
        // exists; otherwise frame_map is used.
        if (rec.frame_index_old != rec.frame_index_new && reader.Exists(Frame_Path)) {
            wanted = ReadPattern(reader, Frame_Path, ctx);
            if (wanted) {
                pattern = &wanted->map;
                pattern_mask = &wanted->mask;
            }
        }
        const int W = image.Width, H = image.Height;
        // Both offsets are scaled by the horizontal preview scale.
        const int dx = RoundSat(rec.X * pws), dy = RoundSat(rec.Y * pws);
        // The photo moves by (dx, dy) on a fresh canvas, and the strip it uncovers takes
        // Frame_Color.
        if (dx != 0 || dy != 0) {
            Bitmap moved(W, H);
            moved.Fill(ToFColor(rec.Frame_Color));
            DrawShifted(image, moved, dx, dy);
            image = std::move(moved);
        }
        // The blend is skipped unless the pattern and its mask have equal sizes, since both are
        // stretched to W × H and blended pixel for pixel.
        if ((rec.Frame_High || rec.Frame_Low) && !pattern->empty() && pattern->Width == pattern_mask->Width &&
            pattern->Height == pattern_mask->Height) {
            Bitmap map(W, H), mask(W, H);
            // Frame_High resamples with Lanczos3; otherwise the plain Resize is used.
            if (rec.Frame_High) {
                FilteredResize(*pattern, map, ResampleFilter::Lanczos3);
                FilteredResize(*pattern_mask, mask, ResampleFilter::Lanczos3);
            } else {
                pattern->Resize(map);
                pattern_mask->Resize(mask);
            }
            // Frame_Opacity is a percentage mapped to 0–255: 100 gives 255 and 50 gives 128.
            BlendMasked(map, mask, image, 0, 0, RoundSat(rec.Frame_Opacity * 2.55));
        }
    }

    if (rec.Outline && !image.empty()) {
        int n = rec.Outline_width, m = rec.Outline_Frame_width;
        if (pws != 1.0 || phs != 1.0) {
            n = RoundSat(n * pws);
            m = RoundSat(m * pws);
        }
        // There is always at least one line. A distance beyond ±1000 is treated as none.
        n = ClampRange(n, 1, kMaxOutlineWidth);
        if (m < -kMaxOutlineDistance || m > kMaxOutlineDistance) m = 0;
        const std::vector<Bgr> strip = OutlineStrip(n, rec.Outline_Color1, rec.Outline_Color2, rec.Outline_Color3);
        // A positive distance grows the canvas by m on each side, filled with OutlineColor: 100 ×
        // 80 with m = 10 becomes 120 × 100, and the lines then run along its outer edge.
        if (m >= 1) {
            Bitmap grown(image.Width + 2 * m, image.Height + 2 * m);
            grown.Fill(ToFColor(rec.OutlineColor));
            image.CopyRect(grown, m, m, 0, 0, image.Width, image.Height);
            image = std::move(grown);
        }
        // A negative distance draws the band e pixels inside the picture's edge; m = −5 starts the
        // first rectangle at 5.
        const int e = m < 0 ? -m : 0;
        // strip[0] is the outermost rectangle, and each following line is one pixel further in.
        for (int i = 0; i < n; ++i)
            FrameRect(image, e + i, e + i, image.Width - e - i, image.Height - e - i, strip[size_t(i)]);
    }
    result.image = std::move(image);
    return result;
}

}  // namespace lumetra::layers
