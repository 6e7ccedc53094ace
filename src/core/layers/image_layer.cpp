#include "core/layers/image_layer.h"

#include <algorithm>
#include <cstdlib>

#include "core/imaging/blend.h"
#include "core/imaging/blur.h"
#include "core/imaging/rounding.h"
#include "core/layers/saturate.h"
#include "core/layers/placement.h"

namespace lumetra::layers {

namespace {

int RoundInt(double v) { return RoundSat(v); }

// The shadow's margin around the picture in the editor, in preview pixels.
constexpr int kShadowMargin = 30;

}  // namespace

void Make_COLOR_alpha(TFastBMP& mask_pic, TColor srgb, int value) {
    const TFColor key = ToFColor(srgb);
    // One lookup per largest channel difference (0 … 255).
    uint8_t grey[256];
    for (int d = 0; d < 256; ++d) {
        uint8_t g = 255;
        if (d <= value)
            g = 0;
        else if (d < value + 2)
            g = 20;
        else if (d < value + 4)
            g = 40;
        else if (d < value + 6)
            g = 60;
        else if (d < value + 8)
            g = 80;
        else if (d < value + 10)
            g = 100;
        grey[d] = g;
    }
    for (int y = 0; y < mask_pic.Height; ++y) {
        TFColor* row = mask_pic.Pixels[y];
        for (int x = 0; x < mask_pic.Width; ++x) {
            const int d = std::max({std::abs(row[x].r - key.r), std::abs(row[x].g - key.g),
                                    std::abs(row[x].b - key.b)});
            const uint8_t g = grey[d];
            row[x] = TFColor{g, g, g};
        }
    }
}

TImageLayer::TImageLayer(TFastBMP* image, const TFastBMP& _logo_map, const TFastBMP& _logo_mask)
    : TLayer(image, kImageLayer),
      logo_map(TFastBMP::CreateCopy(_logo_map)),
      logo_mask(TFastBMP::CreateCopy(_logo_mask)),
      logo_map_bak(TFastBMP::CreateCopy(logo_map)),
      logo_mask_bak(TFastBMP::CreateCopy(logo_mask)) {}

void TImageLayer::Update(TFastBMP& image, double pws, double phs, bool a_m) {
    TLayer::Update(image, pws, phs, a_m);
    if (pws != 1.0 && pws != 0.0) scale = pws;
}

bool TImageLayer::load_logomap(const PictureReader& reader) {
    if (!reader.Exists(Path)) return false;
    SetLogo(reader.Read(Path));
    return true;
}

void TImageLayer::SetLogo(const codecs::DecodedImage& picture) {
    // Build everything first so that a failure leaves the layer as it was.
    TFastBMP map = FlattenedOnto(picture, TFColor{255, 255, 255});
    TFastBMP mask = AlphaAsGrey(picture);
    TFastBMP map_bak = TFastBMP::CreateCopy(map);
    TFastBMP mask_bak = TFastBMP::CreateCopy(mask);
    logo_map = std::move(map);
    logo_mask = std::move(mask);
    logo_map_bak = std::move(map_bak);
    logo_mask_bak = std::move(mask_bak);
}

TFastBMP TImageLayer::Draw(RenderContext& ctx) {
    TFastBMP image = TakeBack();
    if (image.empty()) return image;
    TMyImage_LAYER& rec = image_layer;
    const int W = image.Width, H = image.Height;
    const double pws = pic_width_scale, phs = pic_height_scale, s = scale;
    const bool batch = ctx.BatchRunning;
    const double wsc = rec.width_scale / 100.0, hsc = rec.height_scale / 100.0;

    // The panel's box size first, so that an active position preset can follow it.
    int box_w, box_h;
    if (rec.autosize) {
        box_w = RoundInt(W * rec.Image_ratio_x);
        box_h = RoundInt(box_w * rec.Image_ratio_y);
    } else {
        box_w = RoundInt(logo_map_bak.Width * wsc * pws);
        box_h = RoundInt(logo_map_bak.Height * hsc * phs);
    }
    if (ctx.image_panel) {
        ctx.image_panel->SetImageBoxSize(box_w, box_h);
        ctx.image_panel->ReapplyImagePositionPreset();
    }

    if (pws != 1.0 || phs != 1.0) logo_map = TFastBMP::CreateCopy(logo_map_bak);

    // The mask: the logo's own alpha, or with the colour key a mask made from its colours alone.
    logo_mask = TFastBMP::CreateCopy(rec.isColor ? logo_map_bak : logo_mask_bak);
    if (rec.isColor) Make_COLOR_alpha(logo_mask, rec.ColorValue, rec.ColorSub);
    if (logo_map.empty()) return image;

    // Size: a share of the photo's width, or the logo's percentages in preview pixels (so at output size
    // they grow by 1 / s, the preview scale last in force).
    int h, l;
    if (rec.autosize) {
        h = RoundInt(W * rec.Image_ratio_x);
        l = RoundInt(h * rec.Image_ratio_y);
    } else {
        h = RoundInt(logo_map.Width * wsc);
        l = RoundInt(logo_map.Height * hsc);
        if (batch) {
            h = RoundInt(h / s);
            l = RoundInt(l / s);
        }
    }
    h = std::max(h, 1);
    l = std::max(l, 1);
    TFastBMP pic = SmoothResized(logo_map, h, l);
    TFastBMP mask = SmoothResized(logo_mask, h, l);
    rec.add_ImageWidth = h;
    rec.add_ImageHeight = l;

    int p = 0, q = 0;
    if (rec.isTile) {
        const int D = DiagonalSide(W, H);
        const int space = RoundInt(rec.tile_space * pws);
        pic = TileSquare(pic, D, space);
        mask = TileSquare(mask, D, space);
        box_w = h;
        box_h = l;
    } else {
        const Fit fit = FitInsideImage(W, H, rec.X, rec.Y, pic.Width, pic.Height);
        if (fit.resized) {
            pic = SmoothResized(logo_map, fit.width, fit.height);
            mask = SmoothResized(logo_mask, fit.width, fit.height);
        }
        p = fit.p;
        q = fit.q;
        rec.add_ImageWidth = RoundInt(pic.Width * pws);
        rec.add_ImageHeight = RoundInt(pic.Height * phs);
        box_w = rec.add_ImageWidth;
        box_h = rec.add_ImageHeight;
    }
    if (rec.isTile) {
        // A tiled picture is centred on the image.
        p = W / 2 - pic.Width / 2;
        q = H / 2 - pic.Height / 2;
    }
    // Whole turns are dropped from angles outside the editor's range: the same picture, and the blends'
    // trigonometry stays exact enough to bound their spans.
    const int rotate = rec.rotate > 360 || rec.rotate < -360 ? rec.rotate % 360 : rec.rotate;
    const bool turned = IsTurned(rotate);
    // Beyond these the blends act the same (nothing, or the mask as it is); the clamp keeps "− 50" in range.
    const int opacity = ClampRange(rec.opacity, -256, 511);

    // The shadow goes under the picture: the picture's mask blurred inside a margin, in one colour.
    if (rec.isshadow) {
        const int m = batch ? RoundInt(kShadowMargin / s) : kShadowMargin;
        const int m2 = batch ? RoundInt(2 * kShadowMargin / s) : 2 * kShadowMargin;
        const int sw = pic.Width + m2, sh = pic.Height + m2;
        const TFColor sc = ToFColor(rec.shadowColor);
        TFastBMP shadow(sw, sh);
        OffsetChannels(shadow, sc.r, sc.g, sc.b);
        TFastBMP shadow_mask(sw, sh);
        mask.CopyRect(shadow_mask, m, m, 0, 0, mask.Width, mask.Height);
        // A blur distance past the buffer's size only averages its corners again, so passes stop there.
        const int soft = batch ? RoundInt(rec.shadowSoft / s) : rec.shadowSoft;
        Blur(shadow_mask, std::min(soft, std::max(sw, sh)));
        const int d = batch ? RoundInt(rec.shadowDis / s) : SatInt(rec.shadowDis);
        if (!turned) {
            BlendMasked(shadow, shadow_mask, image, p - m + d, q - m + d, opacity - 50);
        } else {
            IntPoint c;
            if (rec.isTile)
                // The tiled shadow is centred like the picture; its buffer is offset by the margin, which
                // is taken back below (m, not a fixed 30, so output and preview agree).
                c = IntPoint{W / 2 + m, H / 2 + m};
            else
                c = TurnedCorner(p, q, sw, sh, rotate);
            // The shadow always uses the quick sampling: it is blurred anyway.
            BlendRotatedFast(shadow, shadow_mask, image, c.x - m + d, c.y - m + d, opacity - 50, rotate,
                             rec.isTile);
        }
    }

    if (!turned) {
        BlendMasked(pic, mask, image, p, q, opacity);
    } else {
        const IntPoint c = rec.isTile ? IntPoint{W / 2, H / 2} : TurnedCorner(p, q, pic.Width, pic.Height, rotate);
        if (application_mousedown)
            BlendRotatedFast(pic, mask, image, c.x, c.y, opacity, rotate, rec.isTile);
        else
            BlendRotatedSmooth(pic, mask, image, c.x, c.y, opacity, rotate, rec.isTile);
    }

    if (logo_map.Width != logo_map_bak.Width) {
        logo_map = TFastBMP::CreateCopy(logo_map_bak);
        logo_mask = TFastBMP::CreateCopy(logo_mask_bak);
    }
    if (ctx.image_panel) ctx.image_panel->SetImageBoxSize(box_w, box_h);
    return image;
}

}  // namespace lumetra::layers
