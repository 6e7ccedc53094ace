#include "core/layers/frame_layer.h"

#include <algorithm>
#include <cmath>

#include "core/imaging/blend.h"
#include "core/imaging/blur.h"
#include "core/imaging/filtered_resample.h"
#include "core/imaging/rounding.h"
#include "core/layers/saturate.h"
#include "core/layers/shape_fill.h"

namespace lumetra::layers {

namespace {

int RoundInt(double v) { return RoundSat(v); }

constexpr TFColor kWhite{255, 255, 255};
constexpr TFColor kBlack{0, 0, 0};

// Limits of the outer lines: the band is 1 … 1000 lines, the margin at most 1000 pixels either way.
constexpr int kMaxOutlineWidth = 1000;
constexpr int kMaxOutlineDistance = 1000;

uint8_t Channel(TColor c, int shift) { return uint8_t((uint32_t(c) >> shift) & 0xFF); }

// c1 + k · (c2 − c1) / d per channel, rounded to a byte.
TFColor Between(TColor c1, TColor c2, int k, int d) {
    auto mix = [&](int shift) {
        const int a = Channel(c1, shift), b = Channel(c2, shift);
        return ClampByte(static_cast<int>(Round(a + double(k) * (b - a) / d)));
    };
    return TFColor{mix(16), mix(8), mix(0)};
}

// src drawn onto dst with its top-left at (dx, dy), which may be negative; what falls outside is lost.
void DrawShifted(const TFastBMP& src, TFastBMP& dst, int dx, int dy) {
    const int sx = std::max(0, -dx), sy = std::max(0, -dy);
    const int x = std::max(0, dx), y = std::max(0, dy);
    const int cx = src.Width - sx, cy = src.Height - sy;
    if (cx <= 0 || cy <= 0 || x >= dst.Width || y >= dst.Height) return;
    src.CopyRect(dst, x, y, sx, sy, cx, cy);
}

}  // namespace

std::vector<TFColor> OutlineStrip(int n, TColor c1, TColor c2, TColor c3) {
    std::vector<TFColor> strip;
    if (n <= 0) return strip;
    if (n <= 3) {
        const TColor three[3] = {c1, c2, c3};
        for (int i = 0; i < n; ++i) strip.push_back(ToFColor(three[i]));
        return strip;
    }
    const int h = n / 2;
    for (int i = 0; i < h; ++i) strip.push_back(Between(c1, c2, i + 1, h));
    for (int i = h; i < n; ++i) strip.push_back(Between(c2, c3, i - h + 1, n - h));
    return strip;
}

TFrameLayer::TFrameLayer(TFastBMP* image, const TFastBMP& _texture_bmp, const TFastBMP& _texture_mask,
                         const TFastBMP& _frame_map, const TFastBMP& _frame_mask, int32_t _frame_index_old,
                         int32_t _frame_index)
    : TLayer(image, kFrameLayer),
      texture_bmp(TFastBMP::CreateCopy(_texture_bmp)),
      texture_mask(TFastBMP::CreateCopy(_texture_mask)),
      frame_map(TFastBMP::CreateCopy(_frame_map)),
      frame_mask(TFastBMP::CreateCopy(_frame_mask)) {
    Frame_layer.frame_index_old = _frame_index_old;
    Frame_layer.frame_index_new = _frame_index;
}

void TFrameLayer::load_logoTexture(int W, int H, const PictureReader& reader) {
    if (!reader.Exists(Texture_Path)) {
        Frame_layer.Texture = false;
        return;
    }
    SetTexture(reader.Read(Texture_Path));
    BuildTextureMask(W, H);
}

void TFrameLayer::SetTexture(const codecs::DecodedImage& picture) {
    TFastBMP tex = FlattenedOnto(picture, kWhite);
    const double pws = pic_width_scale, phs = pic_height_scale;
    if (pws != 1.0 || phs != 1.0) {
        TFastBMP scaled(RoundInt(tex.Width * pws), RoundInt(tex.Height * phs));
        tex.SmoothResize(scaled);
        tex = std::move(scaled);
    }
    texture_bmp = std::move(tex);
}

void TFrameLayer::BuildTextureMask(int W, int H) {
    const double pws = pic_width_scale;
    const int size = Frame_layer.Texture_line_Size;
    const int s = RoundInt(size * pws);
    const int r = RoundInt(W - size * pws);
    const int b = RoundInt(H - size * pws);
    TFastBMP mask(W, H);
    mask.Fill(kWhite);
    switch (Frame_layer.Texture_line_Type) {
        case 1:
            FillEllipse(mask, s, s, r, b, kBlack);
            break;
        case 2:
            Frame_layer.texture_point = {IntPoint{W / 2, s}, IntPoint{r, H / 2}, IntPoint{W / 2, b},
                                         IntPoint{s, H / 2}, IntPoint{W / 2, s}};
            FillPolygon(mask, Frame_layer.texture_point, kBlack);
            break;
        default:
            FillRect(mask, s, s, r, b, kBlack);
            break;
    }
    texture_mask = std::move(mask);
}

bool TFrameLayer::loadframe(const PictureReader& reader) {
    if (Frame_layer.frame_index_old == Frame_layer.frame_index_new) return false;
    if (!reader.Exists(Frame_Path)) return false;
    return SetPattern(reader.Read(Frame_Path));
}

bool TFrameLayer::SetPattern(const codecs::DecodedImage& picture) {
    // A pattern frame without transparency would hide the whole photo; such files are not patterns.
    if (!picture.has_alpha()) return false;
    TFastBMP map = TFastBMP::CreateCopy(picture.bitmap);
    TFastBMP mask = AlphaAsGrey(picture);
    frame_map = std::move(map);
    frame_mask = std::move(mask);
    Frame_layer.frame_index_old = Frame_layer.frame_index_new;
    return true;
}

TFastBMP TFrameLayer::Draw(RenderContext& ctx) {
    TFastBMP image = TakeBack();
    TMyFrame_LAYER& rec = Frame_layer;
    const double pws = pic_width_scale, phs = pic_height_scale;
    const PictureReader& reader = ctx.pictures ? *ctx.pictures : FilePictureReader();

    if (rec.Texture && !image.empty()) {
        const int W = image.Width, H = image.Height;
        load_logoTexture(W, H, reader);
        if (rec.Texture && !texture_bmp.empty()) {
            TFastBMP textured(W, H);
            texture_bmp.Tile(textured, 0);
            if (rec.Texture_line) {
                const TFColor lc = ToFColor(rec.Texture_line_color);
                const int size = rec.Texture_line_Size;
                if (rec.Texture_line_Type == 0) {
                    // A band of 1-pixel rectangles just outside the shape.
                    const int lines = RoundInt(rec.Texture_Line_Width * pws);
                    // Rectangles inset past the middle are empty and those outside the image invisible, so
                    // only the lines in between are drawn (a hostile width cannot stall the draw).
                    const double reach = std::max(W, H) / std::max(pws, 1e-9) + 1;
                    const double first = std::max(1.0, std::floor(size - reach));
                    for (int i = first > lines ? lines + 1 : int(first); i <= lines; ++i) {
                        const double inset = (double(size) - i) * pws;
                        if (RoundInt(inset) < 0) break;
                        FrameRect(textured, RoundInt(inset), RoundInt(inset), RoundInt(W - inset), RoundInt(H - inset),
                                  lc);
                    }
                } else {
                    const int pen = RoundInt((rec.Texture_Line_Width + 1) * pws);
                    if (rec.Texture_line_Type == 1)
                        FrameEllipse(textured, RoundInt(size * pws), RoundInt(size * pws), RoundInt(W - size * pws),
                                     RoundInt(H - size * pws), pen, lc);
                    else
                        FramePolyline(textured, rec.texture_point, pen, lc);
                }
            }
            TFastBMP mask = TFastBMP::CreateCopy(texture_mask);
            // Without a line the inside edge is softened instead.
            if (!rec.Texture_line) Blur(mask, 1);
            BlendMasked(textured, mask, image, 0, 0, rec.Texture_Opacity);
        }
    }

    if (rec.Frame && !image.empty()) {
        loadframe(reader);
        const int W = image.Width, H = image.Height;
        const int dx = RoundInt(rec.X * pws), dy = RoundInt(rec.Y * pws);
        if (dx != 0 || dy != 0) {
            TFastBMP moved(W, H);
            moved.Fill(ToFColor(rec.Frame_Color));
            DrawShifted(image, moved, dx, dy);
            image = std::move(moved);
        }
        if ((rec.Frame_High || rec.Frame_Low) && !frame_map.empty() && frame_map.Width == frame_mask.Width &&
            frame_map.Height == frame_mask.Height) {
            TFastBMP map(W, H), mask(W, H);
            if (rec.Frame_High) {
                FilteredResize(frame_map, map, ResampleFilter::Lanczos3);
                FilteredResize(frame_mask, mask, ResampleFilter::Lanczos3);
            } else {
                frame_map.Resize(map);
                frame_mask.Resize(mask);
            }
            BlendMasked(map, mask, image, 0, 0, RoundInt(rec.Frame_Opacity * 2.55));
        }
    }

    if (rec.Outline && !image.empty()) {
        int n = rec.Outline_width, m = rec.Outline_Frame_width;
        if (pws != 1.0 || phs != 1.0) {
            n = RoundInt(n * pws);
            m = RoundInt(m * pws);
        }
        n = ClampRange(n, 1, kMaxOutlineWidth);
        if (m < -kMaxOutlineDistance || m > kMaxOutlineDistance) m = 0;
        const std::vector<TFColor> strip = OutlineStrip(n, rec.Outline_Color1, rec.Outline_Color2, rec.Outline_Color3);
        if (m >= 1) {
            TFastBMP grown(image.Width + 2 * m, image.Height + 2 * m);
            grown.Fill(ToFColor(rec.OutlineColor));
            image.CopyRect(grown, m, m, 0, 0, image.Width, image.Height);
            image = std::move(grown);
        }
        const int e = m < 0 ? -m : 0;
        for (int i = 0; i < n; ++i)
            FrameRect(image, e + i, e + i, image.Width - e - i, image.Height - e - i, strip[size_t(i)]);
    }
    return image;
}

}  // namespace lumetra::layers
