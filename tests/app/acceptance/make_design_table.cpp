// Writes the designs the desktop program's acceptance cases run through its batch and compare with
// `lumetra run`: together they hold every layer kind and option group (text with shadow and tiling, a logo
// with a colour key, a frame with texture, pattern and outer lines, crop in pixels and in percent, resize in
// pixels, in percent and in the plain layout, rename with number and letter counters).
// Usage: make_design_table OUT_DIR

#include <filesystem>
#include <iostream>

#include "core/design/project_file.h"
#include "core/layers/crop_layer.h"
#include "core/layers/frame_layer.h"
#include "core/layers/image_layer.h"
#include "core/layers/layer_list.h"
#include "core/layers/name_layer.h"
#include "core/layers/resize_layer.h"
#include "core/layers/text_layer.h"

namespace fs = std::filesystem;
using namespace lumetra;
using namespace lumetra::layers;

namespace {

// Pictures are stored as the Windows program stored them; import finds them in the program's folders.
constexpr const char* kProgram = "C:\\Program Files\\Lumetra Studio\\";

std::unique_ptr<TextLayer> Text(std::string line, bool tiled) {
    TMyTEXT_LAYER t;
    t.opacity = 200;
    SetAlignment(t, TextAlignment::kCenter);
    t.FontWidth = 20;
    t.FontHeight = 40;
    t.line_number = 44;
    t.FontColor = RGBColor(250, 240, 20);
    t.X = 0.7;
    t.Y = 0.8;
    t.isShadow = true;
    t.ShadowColor = RGBColor(10, 10, 60);
    t.ShadowDic = 4;
    t.ShadowSoft = 2;
    if (tiled) {
        t.isTile = true;
        t.tile_space = 50;
        t.rotate = 20;
    }
    auto layer = std::make_unique<TextLayer>(std::vector<std::string>{std::move(line)}, t);
    layer->Fontname = "DejaVu Sans";
    layer->scale = 0.4;  // the preview the design was made on: lengths in preview pixels grow by 1 / 0.4
    return layer;
}

std::unique_ptr<ImageLayer> Logo(bool color_key) {
    Bitmap none(1, 1);
    auto logo = std::make_unique<ImageLayer>(none, none);
    logo->Path = std::string(kProgram) + "Example\\Logos\\lumetra-logo.png";
    TMyImage_LAYER& l = logo->image_layer;
    l.Lock = true;
    l.width_scale = l.height_scale = 60;
    l.opacity = 210;
    l.X = 0.15;
    l.Y = 0.2;
    l.isshadow = true;
    l.shadowDis = 3;
    l.shadowSoft = 2;
    if (color_key) {
        l.isColor = true;
        l.ColorValue = RGBColor(255, 255, 255);
        l.ColorSub = 30;
    }
    logo->scale = 0.35;
    return logo;
}

std::unique_ptr<FrameLayer> Frame() {
    Bitmap none(1, 1);
    auto frame = std::make_unique<FrameLayer>(none, none, -1, 0);
    TMyFrame_LAYER& f = frame->Frame_layer;
    f.Texture = true;
    f.Texture_line_Type = 1;
    f.Texture_line_Size = 60;
    f.Texture_line = true;
    f.Texture_Line_Width = 3;
    f.Texture_line_color = RGBColor(20, 20, 20);
    f.Texture_Opacity = 180;
    f.Frame = true;
    f.Frame_High = true;
    f.Frame_Opacity = 80;
    f.Outline = true;
    f.Outline_width = 6;
    f.Outline_Frame_width = 4;
    f.Outline_Color1 = RGBColor(255, 128, 64);
    f.Outline_Color2 = RGBColor(255, 255, 0);
    f.Outline_Color3 = RGBColor(0, 128, 255);
    frame->Texture_Path = std::string(kProgram) + "Texture\\linen.png";
    frame->Frame_Path = std::string(kProgram) + "pattern\\film-strip.png";
    return frame;
}

std::unique_ptr<CropLayer> Crop(bool percent) {
    auto crop = std::make_unique<CropLayer>(0, 0, 0, 0, 0, 0, 0, 0);
    TMyCrop_LAYER& c = crop->Crop_layer;
    if (percent) {
        c.Mode_Bfb = true;
        c.rect_x = 5;
        c.rect_y = 10;
        c.rect_x1 = 92.5;
        c.rect_y1 = 88;
    } else {
        c.Mode_pels = true;
        c.trim_x_old = 40;
        c.trim_y_old = 30;
        c.trim_x1_old = 1000;
        c.trim_y1_old = 700;
    }
    return crop;
}

std::unique_ptr<ResizeLayer> Resize(int width, int height, std::optional<ResizePanelState> panel, bool lock,
                                     int smooth) {
    auto resize = std::make_unique<ResizeLayer>();
    resize->Resize_layer = {.width = width, .height = height, .lock = lock, .smooth = smooth};
    resize->panel_state = std::move(panel);
    return resize;
}

std::unique_ptr<RenameLayer> Rename(std::string pattern, bool letters, int start, int step) {
    auto name = std::make_unique<RenameLayer>();
    name->name = std::move(pattern);
    name->ext = "*";
    name->name_layer.by_123 = !letters;
    name->name_layer.by_abc = letters;
    if (letters)
        name->name_layer.begin_abc = char16_t(u'A' + start);
    else
        name->name_layer.begin_point = start;
    name->name_layer.skip = step;
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_design_table OUT_DIR\n";
        return 2;
    }
    const fs::path out = argv[1];
    fs::create_directories(out);
    try {
        // The design of the report: text, logo, frame, resize to 1600 × 1200 in pixels, rename.
        LayerList final_design;
        final_design.Add(Frame());
        final_design.Add(Text("\xC2\xA9 Lumetra", false));
        final_design.Add(Logo(false));
        final_design.Add(Resize(1600, 1200, ResizePanelState{.pic_width = 1600, .pic_height = 1200, .width_percent = 100, .height_percent = 100, .filter = "Smooth"}, false, 0));
        final_design.Add(Rename("trip_*_##", false, 7, 3));
        design::ExportProject(final_design, out / "final.wtl");

        // Tiled text, a colour-keyed logo, a crop in percent, a resize in percent, letter counters.
        LayerList tiled;
        tiled.Add(Text("PROOF", true));
        tiled.Add(Logo(true));
        tiled.Add(Crop(true));
        tiled.Add(Resize(-1, -1, ResizePanelState{.pixel_mode = false, .pic_width = std::nullopt,
                                                  .pic_height = std::nullopt, .width_percent = 40,
                                                  .height_percent = 30, .filter = "Sharpen"},
                         false, 1));
        tiled.Add(Rename("set-#-*", true, 2, 1));
        design::ExportProject(tiled, out / "tiled.wtl");

        // A crop in pixels, then a resize of the plain layout (no panel block) that keeps each photo's
        // proportions within 900 × 900.
        LayerList cropped;
        cropped.Add(Crop(false));
        cropped.Add(Text("crop", false));
        cropped.Add(Resize(900, 900, std::nullopt, true, 2));
        design::ExportProject(cropped, out / "cropped.wtl");
    } catch (const std::exception& e) {
        std::cerr << "make_design_table: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
