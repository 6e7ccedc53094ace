#include "core/layers/image_layer.h"

#include <algorithm>
#include <cstdlib>

#include "core/imaging/blend.h"
#include "core/imaging/blur.h"
#include "core/imaging/rounding.h"
#include "core/layers/anchored_placement.h"
#include "core/layers/auto_choice.h"
#include "core/layers/placement.h"

namespace lumetra::layers {

namespace {

// The shadow's margin around the picture in the editor, in preview pixels.
constexpr int kShadowMargin = 30;

}  // namespace

void KeyColorToMask(Bitmap& mask_pic, Color srgb, int value) {
    const Bgr key = ToFColor(srgb);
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
        Bgr* row = mask_pic.Pixels[y];
        for (int x = 0; x < mask_pic.Width; ++x) {
            const int d = std::max({std::abs(row[x].r - key.r), std::abs(row[x].g - key.g),
                                    std::abs(row[x].b - key.b)});
            const uint8_t g = grey[d];
            row[x] = Bgr{g, g, g};
        }
    }
}

ImageLayer::ImageLayer(const Bitmap& logo, const Bitmap& logo_opacity)
    : Layer(kImageLayer),
      logo_map(Bitmap::CreateCopy(logo)),
      logo_mask(Bitmap::CreateCopy(logo_opacity)),
      logo_map_bak(Bitmap::CreateCopy(logo_map)),
      logo_mask_bak(Bitmap::CreateCopy(logo_mask)) {}

ImageLayer::ImageLayer(const ImageLayer& other)
    : Layer(other),
      Path(other.Path),
      logo_map(Bitmap::CreateCopy(other.logo_map)),
      logo_mask(Bitmap::CreateCopy(other.logo_mask)),
      logo_map_bak(Bitmap::CreateCopy(other.logo_map_bak)),
      logo_mask_bak(Bitmap::CreateCopy(other.logo_mask_bak)),
      image_layer(other.image_layer),
      scale(other.scale),
      anchored(other.anchored) {}

std::unique_ptr<Layer> ImageLayer::Clone() const { return std::make_unique<ImageLayer>(*this); }

void ImageLayer::RememberPreviewScale(double scale_x) {
    if (scale_x != 1.0 && scale_x != 0.0) scale = scale_x;
}

void ImageLayer::KeepMeasurements(const LayerMeasurements& measured) {
    if (!measured.drawn_size) return;
    image_layer.add_ImageWidth = measured.drawn_size->width;
    image_layer.add_ImageHeight = measured.drawn_size->height;
}

BoxSize ImageLayer::MeasureBox(int W, int H, const PreviewScales& scales) const {
    const TMyImage_LAYER& rec = image_layer;
    if (anchored) return AnchoredLogoSize(W, H);
    if (rec.autosize) {
        const int w = RoundSat(W * rec.Image_ratio_x);
        return {w, RoundSat(w * rec.Image_ratio_y)};
    }
    return {RoundSat(logo_map_bak.Width * (rec.width_scale / 100.0) * scales.x),
            RoundSat(logo_map_bak.Height * (rec.height_scale / 100.0) * scales.y)};
}

BoxSize ImageLayer::AnchoredLogoSize(int W, int H) const {
    const Bitmap& logo = logo_map_bak;
    const int longer = std::max(logo.Width, logo.Height);
    if (!anchored || longer <= 0) return {};
    const double side = ShortSideShare(anchored->size_percent, W, H);
    return {std::max(1, RoundSat(logo.Width * side / longer)), std::max(1, RoundSat(logo.Height * side / longer))};
}

bool ImageLayer::LoadLogo(const PictureReader& reader) {
    if (!reader.Exists(Path)) return false;
    SetLogo(reader.Read(Path));
    return true;
}

void ImageLayer::SetLogo(const codecs::DecodedImage& picture) {
    // Build everything first so that a failure leaves the layer as it was.
    Bitmap map = FlattenedOnto(picture, Bgr{255, 255, 255});
    Bitmap mask = AlphaAsGrey(picture);
    Bitmap map_bak = Bitmap::CreateCopy(map);
    Bitmap mask_bak = Bitmap::CreateCopy(mask);
    logo_map = std::move(map);
    logo_mask = std::move(mask);
    logo_map_bak = std::move(map_bak);
    logo_mask_bak = std::move(mask_bak);
}

DrawResult ImageLayer::Draw(Bitmap image, const PreviewScales& scales, const RenderContext& ctx) const {
    DrawResult result;
    // Drawing reads the unscaled logo; the mask is its own alpha, or with the colour key one made from its
    // colours alone.
    const Bitmap& logo = logo_map_bak;
    if (image.empty() || logo.empty()) {
        result.image = std::move(image);
        return result;
    }
    const TMyImage_LAYER& rec = image_layer;
    const int W = image.Width, H = image.Height;
    const double pws = scales.x, phs = scales.y, s = scale;
    const bool batch = ctx.BatchRunning;
    const double wsc = rec.width_scale / 100.0, hsc = rec.height_scale / 100.0;
    Bitmap keyed;
    if (rec.isColor) {
        keyed = Bitmap::CreateCopy(logo_map_bak);
        KeyColorToMask(keyed, rec.ColorValue, rec.ColorSub);
    }
    const Bitmap& opacity_mask = rec.isColor ? keyed : logo_mask_bak;
    BoxSize box = MeasureBox(W, H, scales);

    // Size: a share of the photo's width, or the logo's percentages in preview pixels (so at output size
    // they grow by 1 / s, the preview scale last in force).
    int h, l;
    if (anchored) {
        const BoxSize size = AnchoredLogoSize(W, H);
        h = size.width;
        l = size.height;
    } else if (rec.autosize) {
        h = RoundSat(W * rec.Image_ratio_x);
        l = RoundSat(h * rec.Image_ratio_y);
    } else {
        h = RoundSat(logo.Width * wsc);
        l = RoundSat(logo.Height * hsc);
        if (batch) {
            h = RoundSat(h / s);
            l = RoundSat(l / s);
        }
    }
    h = std::max(h, 1);
    l = std::max(l, 1);
    Bitmap pic = SmoothResized(logo, h, l);
    Bitmap mask = SmoothResized(opacity_mask, h, l);
    BoxSize drawn{h, l};

    // A single-colour logo in the automatic colour: its pixels take the chosen variant and its opacity
    // keeps the shape, so the tint does not depend on how the logo was resampled.
    const std::optional<AutoColor> tint = anchored ? anchored->auto_color : std::nullopt;
    int p = 0, q = 0;
    if (rec.isTile) {
        if (tint) pic.Fill(ToFColor(ChooseColor(image, *tint, 0, 0, W, H)));
        const int D = DiagonalSide(W, H);
        const int space = RoundSat(rec.tile_space * pws);
        pic = TileSquare(pic, D, space);
        mask = TileSquare(mask, D, space);
        box = BoxSize{h, l};
    } else {
        // Anchored to the photo's edges, or centred on the record's point; shrunk to fit either way.
        Fit fit;
        if (anchored) {
            const AnchorChoice choice = ChooseAnchor(image, *anchored, pic.Width, pic.Height);
            if (anchored->auto_anchors) result.measured.chosen_anchor = static_cast<int>(choice.anchor);
            const PlacedBox& placed = choice.box;
            fit = Fit{placed.x, placed.y, placed.resized, placed.width, placed.height};
        } else {
            fit = FitInsideImage(W, H, rec.X, rec.Y, pic.Width, pic.Height);
        }
        if (fit.resized) {
            pic = SmoothResized(logo, fit.width, fit.height);
            mask = SmoothResized(opacity_mask, fit.width, fit.height);
        }
        if (tint) pic.Fill(ToFColor(ChooseColor(image, *tint, fit.p, fit.q, fit.width, fit.height)));
        p = fit.p;
        q = fit.q;
        drawn = BoxSize{RoundSat(pic.Width * pws), RoundSat(pic.Height * phs)};
        box = drawn;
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
        const int m = batch ? RoundSat(kShadowMargin / s) : kShadowMargin;
        const int m2 = batch ? RoundSat(2 * kShadowMargin / s) : 2 * kShadowMargin;
        const int sw = pic.Width + m2, sh = pic.Height + m2;
        const Bgr sc = ToFColor(rec.shadowColor);
        Bitmap shadow(sw, sh);
        OffsetChannels(shadow, sc.r, sc.g, sc.b);
        Bitmap shadow_mask(sw, sh);
        mask.CopyRect(shadow_mask, m, m, 0, 0, mask.Width, mask.Height);
        // A blur distance past the buffer's size only averages its corners again, so passes stop there.
        const int soft = batch ? RoundSat(rec.shadowSoft / s) : rec.shadowSoft;
        Blur(shadow_mask, std::min(soft, std::max(sw, sh)));
        const int d = batch ? RoundSat(rec.shadowDis / s) : SatInt(rec.shadowDis);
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
        if (ctx.PointerDown)
            BlendRotatedFast(pic, mask, image, c.x, c.y, opacity, rotate, rec.isTile);
        else
            BlendRotatedSmooth(pic, mask, image, c.x, c.y, opacity, rotate, rec.isTile);
    }

    result.measured.panel_box = box;
    result.measured.drawn_size = drawn;
    result.measured.picture_size = rec.isTile ? BoxSize{h, l} : BoxSize{pic.Width, pic.Height};
    result.image = std::move(image);
    return result;
}

}  // namespace lumetra::layers
