// Writes the example designs (examples/designs/*.wtl) with the engine's own project writer.
// Usage: make_example_designs OUT_DIR

#include <filesystem>
#include <iostream>

#include "core/design/project_file.h"
#include "core/layers/frame_layer.h"
#include "core/layers/image_layer.h"
#include "core/layers/layer_list.h"
#include "core/layers/text_layer.h"

namespace fs = std::filesystem;
using namespace lumetra;
using namespace lumetra::layers;

namespace {

TMyTEXT_LAYER TextSettings() {
    TMyTEXT_LAYER t;
    t.opacity = 255;
    SetAlignment(t, TextAlignment::kCenter);
    t.FontHeight = 40;
    t.line_number = 44;
    t.FontColor = RGBColor(255, 255, 255);
    return t;
}

// A copyright line with the photo's facts in the lower right corner, with a soft shadow.
LayerList CornerCopyright() {
    TMyTEXT_LAYER t = TextSettings();
    SetAlignment(t, TextAlignment::kRight);
    t.X = 0.80;
    t.Y = 0.90;
    t.isBold = true;
    t.isShadow = true;
    t.ShadowColor = RGBColor(0, 0, 0);
    t.ShadowDic = 3;
    t.ShadowSoft = 3;
    t.autosize = true;
    t.text_ratio_x = 0.36;
    t.text_ratio_y = 0.16;
    auto layer = std::make_unique<TextLayer>(
        std::vector<std::string>{"\xC2\xA9 </%A*\\> </%OTIME*\\>", "</%MND*\\> \xC2\xB7 </%NAME*\\>"}, t);
    layer->Fontname = "DejaVu Sans";
    LayerList stack;
    stack.Add(std::move(layer));
    return stack;
}

// A faint text tiled over the whole photo, turned 30 degrees.
LayerList TiledText() {
    TMyTEXT_LAYER t = TextSettings();
    t.opacity = 90;
    t.rotate = 30;
    t.isTile = true;
    t.tile_space = 60;
    t.X = 0.5;
    t.Y = 0.5;
    t.FontHeight = 48;
    t.line_number = 52;
    auto layer = std::make_unique<TextLayer>(std::vector<std::string>{"LUMETRA PREVIEW"}, t);
    layer->Fontname = "Liberation Sans";
    LayerList stack;
    stack.Add(std::move(layer));
    return stack;
}

// The logo at 70 % opacity in the top left corner, inside a wooden pattern frame.
LayerList LogoWithFrame() {
    LayerList stack;
    Bitmap none(1, 1);
    auto frame = std::make_unique<FrameLayer>(none, none, -1, 0);
    frame->Frame_layer.Frame = true;
    frame->Frame_layer.Frame_High = true;
    frame->Frame_layer.Frame_Opacity = 100;
    // Stored the way the Windows program stored them; import re-roots them under the program folder.
    frame->Frame_Path = "C:\\Program Files\\Lumetra Studio\\pattern\\wood-frame.png";
    stack.Add(std::move(frame));

    auto logo = std::make_unique<ImageLayer>(none, none);
    logo->Path = "C:\\Program Files\\Lumetra Studio\\Example\\Logos\\lumetra-logo.png";
    TMyImage_LAYER& l = logo->image_layer;
    l.Lock = true;
    l.width_scale = l.height_scale = 100;
    l.opacity = 180;
    l.X = 0.2;
    l.Y = 0.15;
    l.autosize = true;
    l.Image_ratio_x = 0.25;
    l.Image_ratio_y = 140.0 / 360.0;
    l.isshadow = true;
    l.shadowDis = 4;
    l.shadowSoft = 3;
    stack.Add(std::move(logo));
    return stack;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_example_designs OUT_DIR\n";
        return 2;
    }
    const fs::path out = argv[1];
    fs::create_directories(out);
    try {
        design::ExportProject(CornerCopyright(), out / "corner-copyright.wtl");
        design::ExportProject(TiledText(), out / "tiled-text.wtl");
        design::ExportProject(LogoWithFrame(), out / "logo-with-frame.wtl");
    } catch (const std::exception& e) {
        std::cerr << "make_example_designs: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
