/*
 * Checks that logo layers whose picture exists only in memory are written as PNG files beside a
 * design, and that layers which already have a file are left alone. Each file is named after the
 * design with a counter that skips names already taken. Each test builds a layer stack from
 * SoftEdgedLogo and calls SaveMemoryLogos. It then either reloads the written file or exports,
 * moves and imports the design, and compares opacity masks and colours. TempFolder gives each test
 * its own directory and removes it afterwards.
 */
#include <gtest/gtest.h>

#include "core/base/error.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/design/design_loader.h"
#include "core/design/memory_logos.h"
#include "core/design/project_file.h"
#include "core/layers/image_layer.h"
#include "core/layers/layer_list.h"

namespace lumetra::design {
namespace {

namespace fs = std::filesystem;

// Each instance makes a fresh, uniquely named directory and deletes it with everything inside when
// the test ends, so tests never see each other's files.
struct TempFolder {
    fs::path dir;
    TempFolder() {
        // mkdtemp rewrites the six X characters in place, so the template must be a writable array
        // and not a string literal.
        char name[] = "/tmp/memory_logos_XXXXXX";
        dir = mkdtemp(name);
    }
    ~TempFolder() { fs::remove_all(dir); }
};

// A 40 × 20 logo with every opacity level along x (0 … 255) and colours that vary with x and y, flattened
// onto white the way a loaded logo is.
std::unique_ptr<layers::ImageLayer> SoftEdgedLogo() {
    codecs::DecodedImage picture;
    picture.bitmap = Bitmap(40, 20);
    picture.alpha.resize(40 * 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            // Red rises by 6 per column (0 to 234), green by 12 per row (0 to 228) and blue falls
            // from 200 to 83, so every pixel differs from each of its neighbours.
            picture.bitmap.at(x, y) = Bgr{uint8_t(6 * x), uint8_t(12 * y), uint8_t(200 - 3 * x)};
            // Opacity grows with x: x = 0 gives 0, x = 20 gives 20 * 255 / 39 = 130 and x = 39
            // gives 255.
            picture.alpha[size_t(y * 40 + x)] = uint8_t(x == 39 ? 255 : x * 255 / 39);
        }
    auto layer = std::make_unique<layers::ImageLayer>(Bitmap(1, 1), Bitmap(1, 1));
    // The layer gets its picture only through SetLogo and has no Path, which is what
    // SaveMemoryLogos treats as a logo living only in memory.
    layer->SetLogo(picture);
    return layer;
}

// "wedding logo 1.png" is taken, so the one layer without a file must get the next number in the
// sequence, 2.
TEST(MemoryLogos, AnInMemoryLogoIsWrittenBesideTheDesignAndReadsBackAlike) {
    TempFolder tmp;
    const fs::path design = tmp.dir / "wedding.wtl";
    // A file of the first name exists already: it must not be replaced.
    { std::ofstream(tmp.dir / "wedding logo 1.png") << "keep me"; }
    const fs::path on_disk = tmp.dir / "own.png";
    { std::ofstream(on_disk) << "x"; }

    layers::LayerList stack;
    auto& memory = static_cast<layers::ImageLayer&>(stack.Add(SoftEdgedLogo()));
    auto& from_file = static_cast<layers::ImageLayer&>(stack.Add(SoftEdgedLogo()));
    // Pointing this layer at an existing file keeps it out of the save, which is why exactly one
    // file is expected.
    from_file.Path = on_disk;

    const auto written = SaveMemoryLogos(stack, design);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], tmp.dir / "wedding logo 2.png");
    // Besides writing the file, SaveMemoryLogos repoints the layer at it, which is why
    // LogoOnlyInMemory turns false below.
    EXPECT_EQ(memory.Path, written[0]);
    EXPECT_EQ(from_file.Path, on_disk);
    std::ifstream kept(tmp.dir / "wedding logo 1.png");
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "keep me");
    EXPECT_FALSE(LogoOnlyInMemory(memory));

    // Loading the written file gives the same logo: equal opacity, colours within one level.
    layers::ImageLayer reloaded(Bitmap(1, 1), Bitmap(1, 1));
    reloaded.Path = written[0];
    ASSERT_TRUE(reloaded.LoadLogo());
    ASSERT_EQ(reloaded.logo_map_bak.Width, 40);
    ASSERT_EQ(reloaded.logo_map_bak.Height, 20);
    // The mask must match exactly, while each colour channel may differ by at most one level after
    // reloading; worst keeps the largest difference seen.
    int worst = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            const Bgr a = reloaded.logo_map_bak.at(x, y), b = memory.logo_map_bak.at(x, y);
            worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            ASSERT_EQ(reloaded.logo_mask_bak.at(x, y).g, memory.logo_mask_bak.at(x, y).g) << x << "," << y;
        }
    EXPECT_LE(worst, 1);
}

// After the two files are moved together, the stored logo path names the old folder, so import
// must find the logo beside the design without any warning.
TEST(MemoryLogos, AnExportedDesignMovedWithItsLogoOpensWithIt) {
    TempFolder tmp;
    fs::create_directories(tmp.dir / "here");
    fs::create_directories(tmp.dir / "elsewhere");
    layers::LayerList stack;
    auto& logo = static_cast<layers::ImageLayer&>(stack.Add(SoftEdgedLogo()));
    logo.image_layer.width_scale = logo.image_layer.height_scale = 100;
    const fs::path design = tmp.dir / "here" / "d.wtl";
    ASSERT_EQ(SaveMemoryLogos(stack, design).size(), 1u);
    ASSERT_TRUE(ExportProject(stack, design));

    // The design and its logo are moved together; the stored path now names no file.
    fs::rename(design, tmp.dir / "elsewhere" / "d.wtl");
    fs::rename(tmp.dir / "here" / "d logo 1.png", tmp.dir / "elsewhere" / "d logo 1.png");
    std::vector<std::string> warnings;
    layers::LayerList opened =
        ImportProject(tmp.dir / "elsewhere" / "d.wtl", MakeImportContext(tmp.dir / "program"), &warnings);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    ASSERT_EQ(opened.Count(), 1u);
    const auto& reopened = static_cast<const layers::ImageLayer&>(opened[0]);
    // The reopened layer points at the logo in its new place, not at the path stored in the
    // design.
    EXPECT_EQ(reopened.Path, tmp.dir / "elsewhere" / "d logo 1.png");
    ASSERT_EQ(reopened.logo_mask_bak.Width, 40);
    EXPECT_EQ(reopened.logo_mask_bak.at(20, 5).g, logo.logo_mask_bak.at(20, 5).g);
}

// An empty result from SaveMemoryLogos means nothing was written. LogoOnlyInMemory depends on
// whether the file exists now, not on whether Path is set.
TEST(MemoryLogos, NothingToWriteWhenEveryLogoHasItsFile) {
    TempFolder tmp;
    layers::LayerList stack;
    auto& layer = static_cast<layers::ImageLayer&>(stack.Add(SoftEdgedLogo()));
    layer.Path = tmp.dir / "logo.png";
    { std::ofstream(layer.Path) << "x"; }
    EXPECT_TRUE(SaveMemoryLogos(stack, tmp.dir / "d.wtl").empty());
    // A logo whose file was deleted since it was loaded lives only in memory now.
    fs::remove(layer.Path);
    EXPECT_TRUE(LogoOnlyInMemory(layer));
}

TEST(MemoryLogos, AnUnwritableFolderIsAnError) {
    layers::LayerList stack;
    stack.Add(SoftEdgedLogo());
    // A design in a folder that does not exist cannot get its logo file, and this failure is
    // reported by throwing Error, not by an empty result.
    EXPECT_THROW(SaveMemoryLogos(stack, "/nonexistent-folder/d.wtl"), Error);
}

}  // namespace
}  // namespace lumetra::design
