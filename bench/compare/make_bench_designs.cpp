// Writes the three designs the side-by-side benchmark (bench/compare/run.sh) runs with `lumetra run`.
// Usage: make_bench_designs OUT_DIR
//   job-a.wtl  corner copyright text with a soft shadow + the logo at 70 % opacity
//   job-b.wtl  one text tiled over the whole photo, turned 30 degrees, at 40 % opacity
//   job-c.wtl  job A, then a resize to 2048 px on the long side (the benchmark photos are 6000 x 4000)
// The logo is read from PROGRAM_FOLDER/Example/Logos/bench-logo.png (run.sh passes --program-folder).

#include <filesystem>
#include <iostream>

#include "core/design/project_file.h"
#include "core/layers/image_layer.h"
#include "core/layers/layer_list.h"
#include "core/layers/resize_layer.h"
#include "core/layers/text_layer.h"

namespace fs = std::filesystem;
using namespace lumetra;
using namespace lumetra::layers;

namespace {

std::unique_ptr<TextLayer> CornerText() {
    TMyTEXT_LAYER t;
    t.opacity = 255;
    SetAlignment(t, TextAlignment::kRight);
    t.X = 0.80;
    t.Y = 0.92;
    t.isBold = true;
    t.FontHeight = 40;
    t.line_number = 44;
    t.FontColor = RGBColor(255, 255, 255);
    t.isShadow = true;
    t.ShadowColor = RGBColor(0, 0, 0);
    t.ShadowDic = 3;
    t.ShadowSoft = 3;
    t.autosize = true;
    t.text_ratio_x = 0.30;
    t.text_ratio_y = 0.12;
    auto layer = std::make_unique<TextLayer>(std::vector<std::string>{"\xC2\xA9 2026 Lumetra Bench"}, t);
    layer->Fontname = "DejaVu Sans";
    return layer;
}

std::unique_ptr<ImageLayer> Logo() {
    Bitmap none(1, 1);
    auto logo = std::make_unique<ImageLayer>(none, none);
    // Re-rooted under the program folder on import.
    logo->Path = "C:\\Program Files\\Lumetra Studio\\Example\\Logos\\bench-logo.png";
    TMyImage_LAYER& l = logo->image_layer;
    l.Lock = true;
    l.width_scale = l.height_scale = 100;
    l.opacity = 179;  // 70 % of 255
    l.X = 0.05;
    l.Y = 0.05;
    return logo;
}

LayerList JobA() {
    LayerList stack;
    stack.Add(CornerText());
    stack.Add(Logo());
    return stack;
}

LayerList JobB() {
    TMyTEXT_LAYER t;
    t.opacity = 102;  // 40 % of 255
    t.rotate = 30;
    t.isTile = true;
    t.tile_space = 200;
    t.X = 0.5;
    t.Y = 0.5;
    SetAlignment(t, TextAlignment::kCenter);
    t.FontHeight = 120;
    t.line_number = 130;
    t.FontColor = RGBColor(255, 255, 255);
    auto layer = std::make_unique<TextLayer>(std::vector<std::string>{"LUMETRA PREVIEW"}, t);
    layer->Fontname = "Liberation Sans";
    LayerList stack;
    stack.Add(std::move(layer));
    return stack;
}

LayerList JobC() {
    LayerList stack = JobA();
    auto resize = std::make_unique<ResizeLayer>();
    resize->Resize_layer.width = 2048;
    resize->Resize_layer.height = 1365;
    resize->Resize_layer.lock = true;
    resize->Resize_layer.smooth = 0;
    stack.Add(std::move(resize));
    return stack;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_bench_designs OUT_DIR\n";
        return 2;
    }
    const fs::path out = argv[1];
    try {
        fs::create_directories(out);
        design::ExportProject(JobA(), out / "job-a.wtl");
        design::ExportProject(JobB(), out / "job-b.wtl");
        design::ExportProject(JobC(), out / "job-c.wtl");
    } catch (const std::exception& e) {
        std::cerr << "make_bench_designs: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
