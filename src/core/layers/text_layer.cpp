#include "core/layers/text_layer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "core/base/error.h"
#include "core/imaging/blend.h"
#include "core/imaging/blur.h"
#include "core/imaging/geometry.h"
#include "core/imaging/rounding.h"
#include "core/layers/anchored_placement.h"
#include "core/layers/auto_choice.h"
#include "core/layers/placeholders.h"
#include "core/layers/placement.h"
#include "core/layers/text_placement.h"
#include "core/text/font_library.h"
#include "core/base/utf.h"

namespace lumetra::layers {

namespace {

constexpr Bgr kWhite{255, 255, 255};

// Sizes come from stored records: computed in 64 bits and refused when no picture could hold them.
int PictureSide(int64_t v) {
    if (v > Bitmap::kMaxSide) throw Error("The text is too large to draw.");
    return static_cast<int>(std::max<int64_t>(v, 1));
}

Bitmap Resampled(const Bitmap& src, int w, int h) {
    Bitmap out(std::max(w, 1), std::max(h, 1));
    src.SmoothResize(out);
    return out;
}

}  // namespace

TextAlignment AlignmentOf(const TMyTEXT_LAYER& record) {
    if (record.isCenter) return TextAlignment::kCenter;
    if (record.isRight) return TextAlignment::kRight;
    return TextAlignment::kLeft;
}

void SetAlignment(TMyTEXT_LAYER& record, TextAlignment alignment) {
    record.isLeft = alignment == TextAlignment::kLeft;
    record.isCenter = alignment == TextAlignment::kCenter;
    record.isRight = alignment == TextAlignment::kRight;
}

TextLayer::TextLayer(std::vector<std::string> lines, const TMyTEXT_LAYER& settings)
    : Layer(kTextLayer), text(std::move(lines)), text_layer(settings) {}

std::unique_ptr<Layer> TextLayer::Clone() const { return std::make_unique<TextLayer>(*this); }

void TextLayer::RememberPreviewScale(double scale_x) {
    if (scale_x != 1.0 && scale_x != 0.0) scale = scale_x;
}

void TextLayer::KeepMeasurements(const LayerMeasurements& measured) {
    if (measured.true_width) text_layer.true_width = *measured.true_width;
    if (measured.drawn_size) {
        text_layer.add_textwidth = measured.drawn_size->width;
        text_layer.add_textheight = measured.drawn_size->height;
    }
}

namespace {

// The text of one draw laid out: its lines with this photo's values, the font at the drawing size and the
// size of the text picture.
struct TextLayout {
    std::vector<std::string> lines;
    std::unique_ptr<text::Font> font;
    int32_t true_width = 0;
    int64_t A = 0;  // the text picture as drawn
    int64_t B = 0;
    int line_pitch = 0;
    BoxSize box;    // after auto-size
};

TextLayout LayOut(const TextLayer& layer, int W, int H, const PreviewScales& scales, const RenderContext& ctx) {
    if (!ctx.fonts) throw Error("Text cannot be drawn: no fonts are available.");
    TMyTEXT_LAYER t = layer.text_layer;
    double pws = scales.x, phs = scales.y;
    const double s = layer.scale;
    if (layer.anchored) {
        // The line height is a share of this picture's shorter side, preview or output alike, so the font
        // takes that height as it is and its own proportions.
        const int line = std::max(1, ShortSideShare(layer.anchored->size_percent, W, H));
        t.FontWidth = 0;
        t.FontHeight = line;
        t.line_number = line;
        t.autosize = false;
        pws = phs = 1.0;
    }
    TextLayout out;

    // Text, with this photo's values in place of the placeholders.
    out.lines = ExpandLines(layer.text, ctx.photo, ctx.date_formats, ctx.now);
    const std::vector<std::string>& lines = out.lines;
    const int count = static_cast<int>(lines.size());

    // Font at output size.
    text::FontSpec spec{layer.Fontname, t.FontWidth, t.FontHeight, t.isBold ? 700 : 400, t.isItalic, t.isUnderline};
    std::unique_ptr<text::Font> font = ctx.fonts->MakeFont(spec);
    const int cell_height = font->CellHeight();
    // Size at full scale; the text origin inside the picture is (5, 5).
    int64_t A = 0;
    for (int i = 0; i < count; ++i)
        A = std::max<int64_t>(A, font->TextWidth(lines[static_cast<size_t>(i)]));
    const int64_t line_number = t.line_number;
    const int64_t cell_growth = line_number < cell_height ? cell_height - line_number : 0;
    int64_t B = 0;
    if (t.is90) {
        // Each column is as long as the line with the most characters (not the widest in pixels, which may
        // hold fewer narrow ones).
        int64_t n = 0;
        for (const std::string& line : lines) n = std::max<int64_t>(n, static_cast<int64_t>(Utf16Length(line)));
        // A face's own average width stands in when the record asks for the natural width (0).
        const int64_t column_width = t.FontWidth > 0 ? t.FontWidth : font->AverageCharWidth();
        A = 2 * count * column_width;
        B = line_number * n + cell_growth;
    } else {
        B = count * line_number + cell_growth;
    }
    out.true_width = static_cast<int32_t>(std::clamp<int64_t>(A, INT32_MIN, INT32_MAX));
    // Padding in preview pixels. The shadow offset counts by its size: a shadow up and left needs the room
    // as much as one down and right, and a negative term would cut the text's far edge off.
    const int64_t padding = int64_t{SafeRound(5 / s)} + SafeRound(std::abs(static_cast<double>(t.ShadowDic)) / s) +
                            int64_t{SafeRound(2 / s)} * std::max(0, t.ShadowSoft);
    A += padding;
    B += padding;

    // Preview scaling.
    if (pws != 1.0 || phs != 1.0) {
        out.true_width = SafeRound(pws * out.true_width);
        A = int64_t{SafeRound(static_cast<double>(A - 5) * pws)} + 5;
        B = int64_t{SafeRound(static_cast<double>(B - 5) * phs)} + 5;
        spec.width = SafeRound(t.FontWidth * pws);
        spec.height = SafeRound(t.FontHeight * phs);
        font = ctx.fonts->MakeFont(spec);
    }
    out.line_pitch = SafeRound(t.line_number * phs);
    A = PictureSide(A);
    B = PictureSide(B);

    out.A = A;
    out.B = B;
    // Auto-size: the picture takes a share of the image's width.
    if (t.autosize) {
        A = PictureSide(SafeRound(W * t.text_ratio_x));
        B = PictureSide(SafeRound(static_cast<double>(A) * t.text_ratio_y));
    }
    out.box = BoxSize{static_cast<int>(A), static_cast<int>(B)};
    out.font = std::move(font);
    return out;
}

}  // namespace

BoxSize TextLayer::MeasureBox(int W, int H, const PreviewScales& scales, const RenderContext& ctx) const {
    return LayOut(*this, W, H, scales, ctx).box;
}

DrawResult TextLayer::Draw(Bitmap image, const PreviewScales& scales, const RenderContext& ctx) const {
    DrawResult result;
    if (image.empty()) {
        result.image = std::move(image);
        return result;
    }
    const TMyTEXT_LAYER& t = text_layer;
    const double pws = scales.x, s = scale;
    const bool quick = ctx.PointerDown;
    const int W = image.Width, H = image.Height;
    TextLayout layout = LayOut(*this, W, H, scales, ctx);
    const std::vector<std::string>& lines = layout.lines;
    const int count = static_cast<int>(lines.size());
    std::unique_ptr<text::Font>& font = layout.font;
    const int column_pitch = 2 * font->AverageCharWidth();
    const int line_pitch = layout.line_pitch;
    int64_t A = layout.A, B = layout.B;
    result.measured.true_width = layout.true_width;
    result.measured.drawn_size = BoxSize{static_cast<int>(A), static_cast<int>(B)};
    Bitmap pic, mask(static_cast<int>(A), static_cast<int>(B));

    const TextAlignment alignment = AlignmentOf(t);
    // Every line (or, vertically, every character) at its place, moved by (dx, dy).
    auto draw_lines = [&](Bitmap& dst, int dx, int dy, Bgr color, const Bgr* back) {
        for (int i = 0; i < count; ++i) {
            const std::string& line = lines[static_cast<size_t>(i)];
            if (t.is90) {
                const int x = 5 + i * column_pitch;
                int y = 5;
                for (const std::string& ch : SplitCharacters(line)) {
                    font->DrawText(dst, x + dx, y + dy, ch, color, back);
                    // The pitch counts UTF-16 code units, as the column height does.
                    y += line_pitch * static_cast<int>(Utf16Length(ch));
                }
            } else {
                const int w = font->TextWidth(line);
                int x = 5;
                if (alignment == TextAlignment::kCenter)
                    x = (layout.true_width - w) / 2 + 5;
                else if (alignment == TextAlignment::kRight)
                    x = layout.true_width + 5 - w;
                font->DrawText(dst, x + dx, 5 + i * line_pitch + dy, line, color, back);
            }
        }
    };
    const Bgr back_color = ToFColor(t.BackColor);
    const Bgr* mask_back = t.BackOpen ? &kWhite : nullptr;
    const Bgr* pic_back = t.BackOpen ? &back_color : nullptr;

    // Shadow pass.
    if (t.isShadow) {
        const ShadowParams shadow = ShadowFor(t.ShadowDic, t.ShadowSoft, s, ctx.BatchRunning);
        draw_lines(mask, shadow.offset, shadow.offset, kWhite, mask_back);
        Blur(mask, shadow.blur);
    }

    // Text pass. The four extra passes grow the glyphs by one pixel in the colour picture only, so that the
    // mask's soft edges take the font colour; they draw the glyphs alone, since background boxes drawn one
    // pixel off would cover the glyphs drawn before them.
    draw_lines(mask, 0, 0, kWhite, mask_back);
    // The colour picture; with an automatic colour it waits until the text's place on the photo is known.
    auto paint = [&](Color color) {
        const Bgr font_color = ToFColor(color);
        pic = Bitmap(static_cast<int>(A), static_cast<int>(B));
        if (t.isShadow) pic.Fill(ToFColor(t.ShadowColor));
        draw_lines(pic, 0, 0, font_color, pic_back);
        if (!quick) {
            draw_lines(pic, -1, 0, font_color, nullptr);
            draw_lines(pic, 1, 0, font_color, nullptr);
            draw_lines(pic, 0, 1, font_color, nullptr);
            draw_lines(pic, 0, -1, font_color, nullptr);
        }
    };
    const std::optional<AutoColor> auto_color = anchored ? anchored->auto_color : std::nullopt;
    if (!auto_color) paint(t.FontColor);

    // The pictures as drawn stay the source of every later resampling.
    const Bitmap& drawn_pic = pic;
    const Bitmap& drawn_mask = mask;
    Bitmap sized_pic, sized_mask;
    const Bitmap* cur_pic = &drawn_pic;
    const Bitmap* cur_mask = &drawn_mask;
    auto resample_drawn = [&](int w, int h) {
        sized_pic = Resampled(drawn_pic, w, h);
        sized_mask = Resampled(drawn_mask, w, h);
        cur_pic = &sized_pic;
        cur_mask = &sized_mask;
    };

    // Auto-size.
    if (t.autosize && !anchored) {
        A = layout.box.width;
        B = layout.box.height;
        resample_drawn(static_cast<int>(A), static_cast<int>(B));
    }

    int p = 0, q = 0;
    // Tiled over the image's diagonal squared, so that any rotation still covers every pixel. The smooth
    // rotated blend reads that square straight from the one copy: building it (two pictures of hundreds of
    // megabytes for a photo) cost more than the blend itself.
    const int tile_space = SafeRound(t.tile_space * pws);
    const int tiled_side = t.isTile ? SafeRound(std::sqrt(static_cast<double>(W) * W + static_cast<double>(H) * H)) : 0;
    const bool tile_virtually = t.isTile && t.rotate != 0 && t.rotate != 360 && !quick &&
                                tile_space >= 0;
    // Tiles cover the whole photo, so the whole photo decides their colour.
    if (t.isTile && auto_color) paint(ChooseColor(image, *auto_color, 0, 0, W, H));
    if (tile_virtually) {
        // Blended below.
    } else if (t.isTile) {
        const int D = tiled_side;
        const int space = tile_space;
        Bitmap tiled_pic(D, D);
        cur_pic->Tile(tiled_pic, space);
        Bitmap tiled_mask(D, D);
        cur_mask->Tile(tiled_mask, space);
        sized_pic = std::move(tiled_pic);
        sized_mask = std::move(tiled_mask);
        cur_pic = &sized_pic;
        cur_mask = &sized_mask;
    } else if (anchored) {
        // The visible ink, not the padded picture, keeps the margins: that is the gap a viewer sees.
        const auto ink = InkBounds(*cur_mask);
        const int ink_w = ink ? ink->width : cur_mask->Width, ink_h = ink ? ink->height : cur_mask->Height;
        const AnchorChoice choice = ChooseAnchor(image, *anchored, ink_w, ink_h);
        if (anchored->auto_anchors) result.measured.chosen_anchor = static_cast<int>(choice.anchor);
        if (auto_color) {
            const PlacedBox& at = choice.box;
            paint(ChooseColor(image, *auto_color, at.x, at.y, at.width, at.height));
        }
        if (ink) {
            Bitmap ink_pic(ink->width, ink->height), ink_mask(ink->width, ink->height);
            cur_pic->CopyRect(ink_pic, 0, 0, ink->x, ink->y, ink->width, ink->height);
            cur_mask->CopyRect(ink_mask, 0, 0, ink->x, ink->y, ink->width, ink->height);
            sized_pic = std::move(ink_pic);
            sized_mask = std::move(ink_mask);
            cur_pic = &sized_pic;
            cur_mask = &sized_mask;
        }
        const PlacedBox& box = choice.box;
        if (box.resized) {
            // Resampled from the trimmed pictures: the untrimmed ones would bring the padding back.
            Bitmap pic_fit = Resampled(*cur_pic, box.width, box.height);
            Bitmap mask_fit = Resampled(*cur_mask, box.width, box.height);
            sized_pic = std::move(pic_fit);
            sized_mask = std::move(mask_fit);
            cur_pic = &sized_pic;
            cur_mask = &sized_mask;
        }
        p = box.x;
        q = box.y;
        A = cur_pic->Width;
        B = cur_pic->Height;
    } else {
        // Keep a single copy inside the image; any resampling starts again from the pictures as drawn.
        const Fit place = FitInsideImage(W, H, t.X, t.Y, cur_pic->Width, cur_pic->Height);
        if (place.resized) resample_drawn(place.width, place.height);
        p = place.p;
        q = place.q;
    }

    // Compositing.
    if (t.rotate == 0 || t.rotate == 360) {
        if (t.isTile) {
            p = W / 2 - cur_pic->Width / 2;  // the tiled square is centred on the image
            q = H / 2 - cur_pic->Height / 2;
        }
        BlendMasked(*cur_pic, *cur_mask, image, p, q, t.opacity);
    } else {
        if (t.isTile) {
            p = W / 2;
            q = H / 2;
        } else {
            const IntPoint corner = RotateCorner(p, q, p + cur_pic->Width / 2, q + cur_pic->Height / 2, t.rotate);
            p = corner.x;
            q = corner.y;
        }
        if (tile_virtually)
            BlendRotatedSmoothTiled(*cur_pic, *cur_mask, tile_space, tiled_side, image, p, q, t.opacity, t.rotate);
        else if (quick)
            BlendRotatedFast(*cur_pic, *cur_mask, image, p, q, t.opacity, t.rotate, t.isTile);
        else
            BlendRotatedSmooth(*cur_pic, *cur_mask, image, p, q, t.opacity, t.rotate, t.isTile);
    }

    result.measured.panel_box = BoxSize{static_cast<int>(A), static_cast<int>(B)};
    result.image = std::move(image);
    return result;
}

}  // namespace lumetra::layers
