// Layer records come from project files, so any value may reach Draw. This target draws logo, frame, crop and
// resize layers with records taken from the input onto a small picture and checks that every outcome is a
// picture or a lumetra::Error. Sizes that only decide how much memory a picture takes are kept small; the
// values that steer positions, insets, offsets, angles and filters are taken whole.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>

#include "core/base/error.h"
#include "core/layers/crop_layer.h"
#include "core/editor/crop_panel.h"
#include "core/layers/frame_layer.h"
#include "core/layers/image_layer.h"
#include "core/layers/resize_layer.h"

namespace {

using namespace lumetra;
using namespace lumetra::layers;
using namespace lumetra::editor;  // the crop panel's arithmetic

// Reads the fuzzer's bytes front to back as typed values; once the data is used up every further
// Take returns zero, so a short input still drives a whole draw with zeroed fields.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    template <typename T>
    T Take() {
        T v{};
        // A read that straddles the end copies only the bytes left, so with two bytes left a
        // Take<int32_t> fills its first two bytes and keeps the rest zero.
        const size_t n = std::min(sizeof(T), size_ - pos_);
        std::memcpy(&v, data_ + pos_, n);
        pos_ += n;
        return v;
    }
    // Maps two input bytes into [lo, hi] by remainder: Small(-10, 600) adds -10 to u % 611, so u =
    // 0 gives -10 and u = 610 gives 600.
    int Small(int lo, int hi) { return lo + int(Take<uint16_t>() % uint32_t(hi - lo + 1)); }
    bool Flag() { return Take<uint8_t>() & 1; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

Bitmap Picture(Input& in, int max_side) {
    // Both sides fall in 1..max_side, so the picture never exceeds max_side squared pixels
    // whatever the bytes say.
    Bitmap b(in.Small(1, max_side), in.Small(1, max_side));
    const uint8_t seed = in.Take<uint8_t>();
    for (int y = 0; y < b.Height; ++y)
        for (int x = 0; x < b.Width; ++x) b.at(x, y) = Bgr{uint8_t(x * seed), uint8_t(y + seed), uint8_t(x ^ y)};
    return b;
}

// Stands in for the disk in frame drawing: only the path "pic" exists, and each Read returns a
// fresh copy of the stored bitmap and alpha, so one draw cannot change what the next read gets.
class MemoryReader : public PictureReader {
public:
    codecs::DecodedImage picture;
    bool Exists(const std::filesystem::path& p) const override { return p == "pic"; }
    codecs::DecodedImage Read(const std::filesystem::path&) const override {
        codecs::DecodedImage copy;
        copy.bitmap = Bitmap::CreateCopy(picture.bitmap);
        copy.alpha = picture.alpha;
        return copy;
    }
};

void DrawOne(Input& in) {
    Bitmap image = Picture(in, 48);
    // The preview scale comes from a fixed list, so both uneven shrinking and enlarging get drawn.
    const double scales[] = {1.0, 0.5, 0.37, 2.0};
    const double pws = scales[in.Small(0, 3)];
    RenderContext ctx;
    ctx.BatchRunning = in.Flag();
    MemoryReader reader;
    reader.picture.bitmap = Picture(in, 16);
    // One byte sets the same alpha for every pixel, and the mask is sized Width × Height so it
    // matches the bitmap.
    if (in.Flag()) reader.picture.alpha.assign(size_t(reader.picture.bitmap.Width) * reader.picture.bitmap.Height,
                                               in.Take<uint8_t>());
    // The context keeps only a pointer, so reader must outlive every Draw below; both live until
    // DrawOne returns.
    ctx.pictures = &reader;

    // From here on, the order of the Takes fixes which bytes feed which field, and reordering them
    // changes what every saved corpus input means.
    switch (in.Small(0, 3)) {
        case 0: {
            Bitmap logo = Picture(in, 12);
            ImageLayer layer(logo, Bitmap::CreateCopy(logo));
            auto& r = layer.image_layer;
            r.width_scale = in.Small(-10, 600);
            r.height_scale = in.Small(-10, 600);
            r.opacity = in.Take<int32_t>();
            r.rotate = in.Take<int32_t>();
            r.isTile = in.Flag();
            r.tile_space = in.Small(-5, 60);
            r.X = in.Take<double>();
            r.Y = in.Take<double>();
            r.autosize = in.Flag();
            r.Image_ratio_x = in.Small(0, 300) / 100.0;
            r.Image_ratio_y = in.Small(0, 300) / 100.0;
            r.isshadow = in.Flag();
            r.shadowDis = in.Take<int32_t>();
            r.shadowSoft = in.Small(-3, 12);
            r.shadowColor = in.Take<int32_t>();
            r.isColor = in.Flag();
            r.ColorSub = in.Take<int32_t>();
            r.ColorValue = in.Take<int32_t>();
            ctx.PointerDown = in.Flag();
            layer.RememberPreviewScale(pws);
            layer.Draw(std::move(image), {pws, pws}, ctx);
            break;
        }
        case 1: {
            // Both paths name "pic", so with the Texture or Frame flag set the layer loads the
            // reader's picture.
            FrameLayer layer(Bitmap(), Bitmap(), 0, 1);
            auto& r = layer.Frame_layer;
            layer.Texture_Path = "pic";
            layer.Frame_Path = "pic";
            r.Texture = in.Flag();
            r.Frame = in.Flag();
            r.Outline = in.Flag();
            r.Texture_line_Type = in.Take<int32_t>();
            r.Texture_line_Size = in.Take<int32_t>();
            r.Texture_line = in.Flag();
            r.Texture_Line_Width = in.Take<int32_t>();
            r.Texture_Opacity = in.Take<int32_t>();
            r.X = in.Take<int32_t>();
            r.Y = in.Take<int32_t>();
            r.Frame_Opacity = in.Take<int32_t>();
            r.Frame_High = in.Flag();
            r.Frame_Low = in.Flag();
            r.Outline_width = in.Take<int32_t>();
            r.Outline_Frame_width = in.Take<int32_t>();
            r.Outline_Color1 = in.Take<int32_t>();
            r.Outline_Color2 = in.Take<int32_t>();
            r.Outline_Color3 = in.Take<int32_t>();
            layer.Draw(std::move(image), {pws, pws}, ctx);
            break;
        }
        case 2: {
            // C++ leaves the evaluation order of these arguments unspecified, so the compiler
            // decides which input chunks land in which of the eight parameters.
            CropLayer layer(in.Take<int32_t>(), in.Take<int32_t>(), in.Take<int32_t>(), in.Take<int32_t>(),
                             in.Take<double>(), in.Take<double>(), in.Take<double>(), in.Take<double>());
            layer.Crop_layer.Mode_Bfb = in.Flag();
            ctx.BatchRunning = true;
            // The size is kept before image is moved into Draw, and the panel edit below reuses
            // it.
            const int W = image.Width, H = image.Height;
            layer.Draw(std::move(image), {pws, pws}, ctx);
            CropPercent crop;
            // The fixed texts cover a plain value, a negative, NaN, an overflowing exponent, a
            // non-number and the empty string.
            const char* texts[] = {"12.5", "-1", "nan", "1e308", "abc", "", "99"};
            EditCropPercent(crop, CropEdge(in.Small(0, 3)), texts[in.Small(0, 6)], true, W, H);
            break;
        }
        default: {
            ResizeLayer layer;
            layer.Resize_layer.smooth = in.Take<int32_t>();
            ResizePanelState panel;
            panel.pixel_mode = in.Flag();
            panel.pic_width = in.Small(-5, 200);
            panel.pic_height = in.Small(-5, 200);
            panel.width_percent = in.Small(-5, 400);
            panel.height_percent = in.Small(-5, 400);
            layer.panel_state = panel;
            layer.Draw(std::move(image), {pws, pws}, ctx);
            break;
        }
    }
}

}  // namespace

// Only lumetra::Error is caught, so any other exception, crash or trap reaches the fuzzer as a
// finding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    try {
        DrawOne(in);
    } catch (const lumetra::Error&) {
        // A refused record is a correct outcome.
    }
    return 0;
}
