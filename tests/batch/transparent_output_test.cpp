// A photo with transparency written by a batch run as WebP keeps it: transparent where the photo was and
// nothing was drawn, opaque where the watermark covers it.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../support/run_command.h"
#include "../support/temp_dir.h"
#include "core/batch/batch_assembly.h"
#include "core/codecs/decode.h"
#include "core/codecs/encode.h"
#include "core/render/renderer.h"

namespace lumetra::batch {
namespace {

namespace fs = std::filesystem;
using lumetra::testing::RunCommand;

TEST(TransparentOutput, PhotoAlphaIsKeptAndTheWatermarkIsOpaque) {
    lumetra::testing::TempDir dir;
    // 40 × 30: left half transparent, right half opaque red.
    const fs::path photo = dir / "logo.png";
    ASSERT_EQ(RunCommand("/usr/bin/convert -size 40x30 xc:none -fill red -draw 'rectangle 20,0 39,29' " +
                         std::string("'") + photo.string() + "'").status, 0);

    // What the renderer composes: the photo as its loader reads it (laid on black), a white square drawn at
    // 0..9 × 0..9, inside the transparent half.
    render::LoadedPhoto loaded = render::CodecPhotoLoader()(photo, {});
    ASSERT_TRUE(loaded.has_alpha());
    Bitmap composed(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const size_t i = static_cast<size_t>(y) * 40 + x;
            const Bgr c = loaded.bitmap.Pixels[y][x];
            const int a = loaded.alpha[i];
            composed.Pixels[y][x] = {uint8_t(c.b * a / 255), uint8_t(c.g * a / 255), uint8_t(c.r * a / 255)};
            if (x < 10 && y < 10) composed.Pixels[y][x] = {255, 255, 255};
        }

    codecs::OutputOptions options;
    options.format = codecs::OutputFormat::Webp;
    options.webp_lossless = true;
    const std::vector<uint8_t> bytes = MakeEncoder(options)(dir / "logo.webp", composed, BatchPhoto{photo, {}}, {});
    const fs::path out = dir / "logo.webp";
    std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_EQ(RunCommand("dwebp '" + out.string() + "' -o '" + (dir / "d.png").string() + "' 2>&1").status, 0);
    const std::string a = RunCommand("/usr/bin/convert '" + (dir / "d.png").string() + "' -alpha extract -depth 8 gray:-").out;
    ASSERT_EQ(a.size(), 1200u);
    auto alpha_at = [&](int x, int y) { return static_cast<uint8_t>(a[static_cast<size_t>(y) * 40 + x]); };
    EXPECT_EQ(alpha_at(5, 5), 255);   // the watermark
    EXPECT_EQ(alpha_at(15, 20), 0);   // the photo's transparent half
    EXPECT_EQ(alpha_at(30, 20), 255); // its opaque half

    // A crop or resize changes the size: the photo's alpha no longer lines up, and the file is opaque.
    const std::vector<uint8_t> cropped = MakeEncoder(options)(dir / "c.webp", Bitmap(20, 30), BatchPhoto{photo, {}}, {});
    std::ofstream(dir / "c.webp", std::ios::binary).write(reinterpret_cast<const char*>(cropped.data()), std::streamsize(cropped.size()));
    EXPECT_EQ(RunCommand("webpinfo '" + (dir / "c.webp").string() + "' | grep -c ALPH").out, "0\n");
}

}  // namespace
}  // namespace lumetra::batch
