// lumetra project show: a readable listing of a watermark template, and clear failures.

#include <gtest/gtest.h>

#include "../support/run_command.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/design/project_file.h"

namespace {

namespace fs = std::filesystem;
using namespace lumetra::design;
using namespace lumetra::layers;

using lumetra::testing::RunLumetra;

// Each test gets its own scratch folder. TearDown uses the error_code overload so that a failed
// removal cannot throw out of the fixture.
class ProjectCommand : public testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's folders.
        dir_ = fs::temp_directory_path() / ("lumetra_project_cmd_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
};

// A four-layer design is written with ExportProject. "project show" must number the layers 1 to 4
// in stack order and print their main settings.
TEST_F(ProjectCommand, ShowsEveryLayerInStackOrder) {
    LayerList stack;
    TMyTEXT_LAYER t;
    t.opacity = 180;
    t.isCenter = true;
    auto text = std::make_unique<TextLayer>(std::vector<std::string>{"Hello", "{date}"}, t);
    text->Fontname = "Liberation Sans";
    stack.Add(std::move(text));
    auto image = std::make_unique<ImageLayer>(lumetra::Bitmap(), lumetra::Bitmap());
    // A Windows-style path is stored. The expected output below maps its Example\Logos\sun.png
    // part under --program-folder, giving /opt/lumetra/Example/Logos/sun.png.
    image->Path = "D:\\old\\Example\\Logos\\sun.png";
    stack.Add(std::move(image));
    auto resize = std::make_unique<ResizeLayer>();
    resize->Resize_layer = {-1, -1, false, 2};
    stack.Add(std::move(resize));
    auto name = std::make_unique<RenameLayer>();
    name->name = "Trip_###";
    stack.Add(std::move(name));
    const fs::path file = dir_ / "design.wtl";
    // The layers were moved into the stack, so the resize layer is reached as the third entry,
    // index 2, and cast back to its type to set its panel state.
    static_cast<ResizeLayer&>(stack[2]).panel_state =
        ResizePanelState{false, std::nullopt, std::nullopt, 50, 25, "Sawtooth"};
    ASSERT_TRUE(ExportProject(stack, file));

    const auto r = RunLumetra("project show " + file.string() + " --program-folder /opt/lumetra");
    EXPECT_EQ(r.status, 0) << r.out;
    // Each layer line starts with its number and kind. Comparing the offsets checks the order, and
    // a missing line gives npos, the largest value, so the order checks catch it too.
    const size_t text_at = r.out.find("1  text");
    const size_t image_at = r.out.find("2  image");
    const size_t resize_at = r.out.find("3  resize");
    const size_t name_at = r.out.find("4  rename");
    ASSERT_NE(name_at, std::string::npos) << r.out;
    EXPECT_LT(text_at, image_at);
    EXPECT_LT(image_at, resize_at);
    EXPECT_LT(resize_at, name_at);
    for (const char* expected : {"4 layers", "\"Hello\" / \"{date}\"", "\"Liberation Sans\"", "opacity 180",
                                 "-> \"/opt/lumetra/Example/Logos/sun.png\"", "50 % x 25 %", "\"Sawtooth\"",
                                 "\"Trip_###\""}) {
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
    }
}

// A resize record whose last field is 0 is listed with a warning that it keeps 100 %.
TEST_F(ProjectCommand, PlainPercentageResizeIsShownWithAWarning) {
    LayerList stack;
    auto resize = std::make_unique<ResizeLayer>();
    resize->Resize_layer = {-1, -1, false, 0};
    stack.Add(std::move(resize));
    const fs::path file = dir_ / "old.wtl";
    ASSERT_TRUE(ExportProject(stack, file));
    const auto r = RunLumetra("project show " + file.string());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("warning: layer 1 (resize)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("keeps 100 %"), std::string::npos) << r.out;
}

// A file that is not a template, or a missing file, gives status 1. Wrong or missing arguments
// give 2, and --help gives 0.
TEST_F(ProjectCommand, FailuresAndUsage) {
    const fs::path notes = dir_ / "notes.wtl";
    // The temporary ofstream is closed at the end of the statement, so the file is complete before
    // lumetra reads it.
    std::ofstream(notes) << "not a template\n";
    const auto bad = RunLumetra("project show " + notes.string());
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.out.find("Open failed! please open the correct watermark template file(*.WTL)"), std::string::npos)
        << bad.out;

    EXPECT_EQ(RunLumetra("project show " + (dir_ / "missing.wtl").string()).status, 1);
    EXPECT_EQ(RunLumetra("project").status, 2);
    EXPECT_EQ(RunLumetra("project show").status, 2);
    EXPECT_EQ(RunLumetra("project frobnicate x.wtl").status, 2);
    EXPECT_EQ(RunLumetra("project show a.wtl b.wtl").status, 2);
    EXPECT_EQ(RunLumetra("project --help").status, 0);
}

}  // namespace
