// lumetra project new, add and remove: designs built from the command line are the designs the editor makes,
// every mistake is one line with exit status 2, and a mistake never changes the file. Also the run's
// "skip existing files" answer.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../support/run_command.h"
#include "../support/temp_dir.h"
#include "core/design/design_builder.h"
#include "core/design/project_file.h"
#include "core/editor/new_text_layer.h"
#include "core/editor/panel_numbers.h"
#include "core/editor/text_panel_fields.h"
#include "core/editor/resize_panel.h"

namespace {

namespace fs = std::filesystem;
using namespace lumetra::design;
using namespace lumetra::layers;
using namespace lumetra::editor;
using lumetra::testing::ReadAll;
using lumetra::testing::RunLumetra;
using lumetra::testing::TempDir;

// The bundled example photos and designs in the source tree.
const fs::path kExamples = fs::path(LUMETRA_SOURCE_DIR) / "examples";

using lumetra::testing::Quote;

// Builds one design with four "project add" commands, builds it again through the editor's own
// calls, and requires the two files to be byte-identical.
TEST(ProjectDesign, EachCommandAndTheEditorsEqualDesign) {
    TempDir dir;
    const fs::path design = dir / "design.wtl";
    const fs::path logo = dir.Copy(kExamples / "photos" / "lake.jpg");
    // Every call names the same design file, quoted for the shell.
    const auto run = [&](const std::string& action, const std::string& rest) {
        return RunLumetra("project " + action + " " + Quote(design) + " " + rest);
    };
    ASSERT_EQ(run("new", "").status, 0);
    // "project new" writes a file that reads back with zero entries.
    EXPECT_EQ(ReadProjectFile(design).entries.size(), 0u) << "a new design is a valid file without layers";

    auto r = run("add", "text --text '\xC2\xA9 Anna' --anchor bottom-left --margin 4 --size 6 --opacity 80 "
                        "--colour 102030 --font 'DejaVu Sans' --shadow --rotate -15");
    EXPECT_EQ(r.status, 0) << r.out;
    // "add" prints the new layer's number, so the first layer prints 1.
    EXPECT_EQ(r.out, "1\n");
    EXPECT_EQ(run("add", "logo --file " + Quote(logo) + " --anchor top-right").status, 0);
    EXPECT_EQ(run("add", "resize --fit 1600x1200").status, 0);
    EXPECT_EQ(run("add", "rename --pattern 'Trip_###' --start 7").status, 0);

    // The same design made the editor's way: its new text layer and panels, then exported.
    LayerList stack;
    // The text layer the editor makes. The fields below are set to what the command-line options
    // asked for.
    auto text = lumetra::editor::NewTextLayer(nullptr, 0, 0);
    text->text = {"\xC2\xA9 Anna"};
    text->Fontname = "DejaVu Sans";
    // --opacity is a percent on the command line, and OpacityFromPercent turns 80 into the stored
    // value.
    text->text_layer.opacity = lumetra::editor::OpacityFromPercent(80);
    // --colour 102030 is written red-green-blue, but the stored value has its bytes in the reverse
    // order: red 0x10 sits in the lowest byte, giving 0x302010.
    text->text_layer.FontColor = 0x302010;
    text->text_layer.isShadow = true;
    // --rotate -15 is stored as 360 - 15 = 345.
    text->text_layer.rotate = 345;
    // --margin 4 and --size 6 become the margin and the line height of the anchored placement.
    text->anchored = AnchoredPlacement{Anchor::kBottomLeft, 4.0, 6.0};
    // X and Y are filled from the anchor, so readers that only know the plain position still place
    // the layer near that corner.
    ApproximateCentre(Anchor::kBottomLeft, text->text_layer.X, text->text_layer.Y);
    stack.Add(std::move(text));
    auto image = std::make_unique<ImageLayer>(lumetra::Bitmap(), lumetra::Bitmap());
    image->Path = logo;
    // The logo command was given only --file and --anchor, so these are its defaults: locked, 100
    // % in both directions, opacity 255, margin 3 and size 20.
    image->image_layer.Lock = true;
    image->image_layer.width_scale = image->image_layer.height_scale = 100;
    image->image_layer.opacity = 255;
    image->anchored = AnchoredPlacement{Anchor::kTopRight, 3.0, 20.0};
    ApproximateCentre(Anchor::kTopRight, image->image_layer.X, image->image_layer.Y);
    stack.Add(std::move(image));
    ResizePanelState panel;
    // --fit 1600x1200 sets fit-inside mode. Never enlarging and resizing before the other layers
    // are the command's defaults.
    panel.mode = ResizeMode::kFitInside;
    panel.fit_width = 1600;
    panel.fit_height = 1200;
    panel.never_enlarge = panel.resize_first = true;
    auto resize = std::make_unique<ResizeLayer>();
    // The record is derived from the panel before pic_width and pic_height are filled in. The
    // stored panel_state then carries those two values as well.
    resize->Resize_layer = *ResizeRecordFromPanel(panel, true);
    panel.pic_width = 1600;
    panel.pic_height = 1200;
    resize->panel_state = panel;
    stack.Add(std::move(resize));
    auto name = std::make_unique<RenameLayer>();
    name->name = "Trip_###";
    // --start 7 becomes begin_point 7, with numbering by digits, step 1 and any extension kept.
    name->ext = "*";
    name->name_layer.by_123 = true;
    name->name_layer.begin_point = 7;
    name->name_layer.skip = 1;
    stack.Add(std::move(name));
    ASSERT_TRUE(ExportProject(stack, dir / "editor.wtl"));
    // The whole files are compared, so any difference in field values or in their order fails the
    // test.
    EXPECT_EQ(ReadAll(design), ReadAll(dir / "editor.wtl"));

    // Opened by the engine, the layers carry what was asked.
    const LayerList opened = ImportProject(design, {});
    // Importing the design built by the commands gives four layers, and the text layer keeps its
    // bottom-left anchor.
    ASSERT_EQ(opened.Count(), 4u);
    EXPECT_EQ(static_cast<const TextLayer&>(opened[0]).anchored->anchor, Anchor::kBottomLeft);

    r = RunLumetra("project show " + Quote(design));
    for (const char* expected : {"anchored bottom-left, margin 4 %, line height 6 %", "anchored top-right",
                                 "fit inside 1600 x 1200 px", "never enlarges, before the other layers",
                                 "\"Trip_###\""}) {
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
    }

    // Removing layer 2, the logo, moves the resize layer to index 1. Its extra panel data must
    // move with it.
    EXPECT_EQ(run("remove", "2").status, 0);
    const ProjectData left = ReadProjectFile(design);
    ASSERT_EQ(left.entries.size(), 3u);
    // The entry's variant index equals the resize kind, so std::get for a resize entry is safe on
    // the next line.
    EXPECT_EQ(left.entries[1].index(), size_t(kResizeLayer));
    EXPECT_TRUE(std::get<ProjectResizeEntry>(left.entries[1]).panel->resize_first) << "its additions move with it";
}

// Each bad command must exit with 2, print exactly one line ending in the help hint, and leave the
// design byte for byte as it was.
TEST(ProjectDesign, EveryMistakeIsOneLineExitTwoAndLeavesTheFile) {
    TempDir dir;
    const fs::path design = dir / "d.wtl";
    ASSERT_EQ(RunLumetra("project new " + Quote(design)).status, 0);
    ASSERT_EQ(RunLumetra("project add " + Quote(design) + " resize --long-side 1600").status, 0);
    // The snapshot every failed command is compared against.
    const std::string before = ReadAll(design);
    std::ofstream(dir / "notes.txt") << "not a picture";
    // A JPEG copied under a .png name. It is still a picture, so the only fault in its case is the
    // --colour option.
    fs::copy_file(kExamples / "photos" / "lake.jpg", dir / "logo.png");

    // "{}" becomes the quoted design path, and "{dir}" becomes the scratch folder.
    const char* cases[] = {
        "new {}",                                           // exists already
        "add {} text",                                      // no --text
        "add {} text --text ''",                            // empty text
        "add {} text --text a --anchor middle",
        "add {} text --text a --margin 51",
        "add {} text --text a --size 0",
        "add {} text --text a --opacity 101",
        "add {} text --text a --colour 12345",
        "add {} text --text a --rotate 400",
        "add {} text --text a --anchor auto --anchors top-left,middle",
        "add {} text --text a --anchor auto --anchors ''",
        "add {} text --text a --anchors top-left",         // without --anchor auto
        "add {} text --text a --colour auto --light 12345",
        "add {} text --text a --dark 101010",              // without --colour auto
        "add {} logo --file {dir}/logo.png --colour 102030",  // a logo is only tinted
        "add {} text --text a --file x.png",               // an option of another kind
        "add {} text --text a --bogus",
        "add {} logo",                                      // no --file
        "add {} logo --file {dir}/missing.png",
        "add {} logo --file {dir}/notes.txt",               // not a picture
        "add {} resize",                                    // no mode
        "add {} resize --long-side 100 --short-side 100",  // two modes
        "add {} resize --long-side 0",
        "add {} resize --fit 1600",
        "add {} resize --percent 1000",
        "add {} resize --width 800",                        // a second resize layer
        "add {} rename",
        "add {} rename --pattern x --start -1",
        "add {} frame",
        "add {}",
        "remove {} 2",
        "remove {} 0",
        "remove {} two",
    };
    // c is a copy, so each substitution changes only this run's string. Every "{dir}" is replaced,
    // then the first "{}".
    for (std::string c : cases) {
        for (size_t at; (at = c.find("{dir}")) != std::string::npos;) c.replace(at, 5, dir.path().string());
        c.replace(c.find("{}"), 2, Quote(design));
        const auto r = RunLumetra("project " + c);
        EXPECT_EQ(r.status, 2) << c << "\n" << r.out;
        // A newline only at the very end means exactly one line. An empty output would also pass
        // here, because npos equals size() - 1 when size() is 0; the hint check below catches that
        // case.
        EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << c << ": one line\n" << r.out;
        EXPECT_NE(r.out.find("(see lumetra project --help)\n"), std::string::npos) << c << "\n" << r.out;
        EXPECT_EQ(ReadAll(design), before) << c << " changed the file";
    }
    // A file that is not a design is refused the same way and left alone.
    const auto r = RunLumetra("project add " + Quote(dir / "notes.txt") + " text --text a");
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_EQ(ReadAll(dir / "notes.txt"), "not a picture");
    // "add" never creates a missing design: the failed call leaves no file behind.
    EXPECT_EQ(RunLumetra("project add " + Quote(dir / "none.wtl") + " text --text a").status, 2);
    EXPECT_FALSE(fs::exists(dir / "none.wtl"));
}

// Automatic anchor and colour: a text limited to two anchors with both colours given, a logo with
// every default, and a text with a fixed anchor for comparison.
TEST(ProjectDesign, AutomaticAnchorAndColor) {
    TempDir dir;
    const fs::path design = dir / "auto.wtl";
    const fs::path logo = dir.Copy(kExamples / "photos" / "lake.jpg");
    ASSERT_EQ(RunLumetra("project new " + Quote(design)).status, 0);
    auto r = RunLumetra("project add " + Quote(design) +
                        " text --text a --anchor auto --anchors top-left,bottom --colour auto --light F0F0F0 --dark 102030");
    ASSERT_EQ(r.status, 0) << r.out;
    r = RunLumetra("project add " + Quote(design) + " logo --file " + Quote(logo) + " --anchor auto --colour auto");
    ASSERT_EQ(r.status, 0) << r.out;
    r = RunLumetra("project add " + Quote(design) + " text --text b --anchor top");
    ASSERT_EQ(r.status, 0) << r.out;

    const ProjectData read = ReadProjectFile(design);
    const auto& text = *std::get<ProjectTextEntry>(read.entries[0]).anchored;
    // --anchors top-left,bottom becomes a bitmask with one bit per listed anchor.
    EXPECT_EQ(text.auto_anchors, AnchorBit(Anchor::kTopLeft) | AnchorBit(Anchor::kBottom));
    // The anchor kept for when the choice is switched off is the one ties would take.
    EXPECT_EQ(text.anchor, Anchor::kTopLeft);
    // The dark colour 102030 is stored with its bytes reversed, 0x302010, as with --colour. F0F0F0
    // reads the same either way.
    EXPECT_EQ(text.auto_color, (AutoColor{0xF0F0F0, 0x302010}));
    // A reader without the choice draws the light colour.
    EXPECT_EQ(std::get<ProjectTextEntry>(read.entries[0]).record.FontColor, 0xF0F0F0);
    const auto& image = *std::get<ProjectImageEntry>(read.entries[1]).anchored;
    // --anchor auto without --anchors allows the four corners, and the fallback anchor is
    // bottom-right. --colour auto alone gives a default AutoColor.
    EXPECT_EQ(image.auto_anchors, kCornerAnchors);
    EXPECT_EQ(image.anchor, Anchor::kBottomRight);
    EXPECT_EQ(image.auto_color, AutoColor{});
    const auto& fixed = *std::get<ProjectTextEntry>(read.entries[2]).anchored;
    // A fixed anchor leaves the anchor bitmask at 0 and has no automatic colour.
    EXPECT_EQ(fixed.auto_anchors, 0);
    EXPECT_FALSE(fixed.auto_color);

    r = RunLumetra("project show " + Quote(design));
    // The logo's corners are listed in the order bottom-right, bottom-left, top-right, top-left,
    // starting with its fallback anchor.
    for (const char* expected : {"anchored auto (the quietest of top-left bottom)",
                                 "colour auto (light #F0F0F0, dark #102030)",
                                 "anchored auto (the quietest of bottom-right bottom-left top-right top-left)"}) {
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
    }
}

// The help text names each action and the main options of every layer kind.
TEST(ProjectDesign, HelpDescribesEveryAction) {
    const auto r = RunLumetra("project --help");
    EXPECT_EQ(r.status, 0);
    for (const char* expected : {"project new DESIGN.wtl", "text --text TEXT", "logo --file PICTURE",
                                 "--long-side N", "--enlarge", "rename --pattern PATTERN", "remove DESIGN.wtl N"}) {
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected;
    }
    // --help after a layer kind prints the same text as "project --help".
    EXPECT_EQ(RunLumetra("project add d.wtl text --help").out, r.out);
}

// --on-clash skip keeps the existing output lake.jpg, writes dunes.jpg, makes no copy, and counts
// one skipped file in the summary.
TEST(RunSkip, ExistingOutputsAreKeptAndTheOthersWritten) {
    TempDir dir;
    fs::create_directories(dir / "out");
    const fs::path lake = dir.Copy(kExamples / "photos" / "lake.jpg");
    const fs::path dunes = dir.Copy(kExamples / "photos" / "dunes.jpg");
    std::ofstream(dir / "out" / "lake.jpg") << "kept";
    const auto r = RunLumetra("run --project " + Quote(kExamples / "designs" / "corner-copyright.wtl") + " -o " +
                              Quote(dir / "out") + " --on-clash skip " + Quote(lake) + " " + Quote(dunes));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(ReadAll(dir / "out" / "lake.jpg"), "kept");
    // More than 10000 bytes shows that dunes.jpg is a real encoded photo.
    EXPECT_GT(ReadAll(dir / "out" / "dunes.jpg").size(), 10000u);
    EXPECT_FALSE(fs::exists(dir / "out" / "lake_Copy1.jpg"));
    EXPECT_NE(r.out.find("1 written, 0 failed, 1 skipped"), std::string::npos) << r.out;
}

}  // namespace
