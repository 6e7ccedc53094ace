// Putting a run together: a design whose pictures are missing is refused before any photo, naming the files;
// the editor's stack is copied with the pictures it holds only in memory.

#include "core/batch/batch_assembly.h"

#include <gtest/gtest.h>

#include <fstream>

#include "../support/temp_dir.h"
#include "core/design/design_loader.h"
#include "core/layers/frame_layer.h"
#include "core/layers/image_layer.h"

namespace lumetra::batch {
namespace {

namespace fs = std::filesystem;
using lumetra::testing::TempDir;
using namespace lumetra::design;

TEST(BatchAssembly, ALayerWhosePictureCannotBeLoadedStopsTheRunBeforeItStarts) {
    TempDir dir;
    ProjectData design;
    ProjectImageEntry logo;
    logo.Path = (dir / "gone" / "logo.png").string();
    design.entries.push_back(logo);
    ProjectFrameEntry frame;
    frame.record.Texture = true;
    frame.Texture_Path = (dir / "wood.jpg").string();
    design.entries.push_back(frame);
    const ProjectImportContext import = MakeImportContext(dir.path());

    try {
        MakeWorkerFactory(design, import);
        FAIL() << "a missing logo and texture were accepted";
    } catch (const MissingPictureError& e) {
        ASSERT_EQ(e.pictures().size(), 2u);
        EXPECT_EQ(e.pictures()[0].what, "logo");
        EXPECT_EQ(e.pictures()[0].path, dir / "gone" / "logo.png");
        EXPECT_EQ(e.pictures()[1].what, "texture");
        EXPECT_EQ(e.pictures()[1].layer_index, 1u);
        const std::string message = e.what();
        EXPECT_NE(message.find("logo.png\" was not found"), std::string::npos) << message;
        EXPECT_NE(message.find("wood.jpg"), std::string::npos) << message;
    }

    // A texture that is there but is not a picture is named as well.
    std::ofstream(dir / "wood.jpg") << "not a picture";
    design.entries.erase(design.entries.begin());
    try {
        MakeWorkerFactory(design, import);
        FAIL() << "an unreadable texture was accepted";
    } catch (const MissingPictureError& e) {
        ASSERT_EQ(e.pictures().size(), 1u);
        EXPECT_NE(e.pictures()[0].reason.find("cannot be read"), std::string::npos) << e.pictures()[0].reason;
    }
}

TEST(BatchAssembly, TheEditorsStackIsCopiedWithItsPicturesInMemory) {
    TempDir dir;
    layers::LayerList stack;
    Bitmap logo(3, 2);
    logo.Fill(Bgr{10, 20, 30});
    Bitmap mask(3, 2);
    mask.Fill(Bgr{255, 255, 255});
    auto& layer = static_cast<layers::ImageLayer&>(
        stack.Add(std::make_unique<layers::ImageLayer>(logo, mask)));
    layer.Path = dir / "no-such-file.png";  // the picture exists only in memory (an inverted logo, say)

    const WorkerFactory make = MakeWorkerFactory(stack);
    layer.logo_map.Fill(Bgr{0, 0, 0});  // edits after the start do not reach the run
    const auto worker = make();
    ASSERT_EQ(worker->stack.Count(), 1u);
    const auto& copy = static_cast<const layers::ImageLayer&>(worker->stack[0]);
    ASSERT_EQ(copy.logo_map.Width, 3);
    EXPECT_EQ(copy.logo_map.at(2, 1).b, 10);
    EXPECT_EQ(copy.logo_map.at(2, 1).r, 30);
    EXPECT_NE(&worker->stack[0], &stack[0]);
}

}  // namespace
}  // namespace lumetra::batch
