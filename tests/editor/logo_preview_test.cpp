#include <gtest/gtest.h>

#include "core/editor/logo_preview.h"
#include "core/editor/logo_preview_fit.h"

namespace lumetra::editor {
namespace {

// A 20 × 10 logo: left half red on a white right half, fully opaque except a transparent top row.
struct Logo {
    Bitmap map{20, 10}, mask{20, 10};
    Logo() {
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x) {
                map.at(x, y) = x < 10 ? Bgr{0, 0, 255} : Bgr{255, 255, 255};
                const uint8_t a = y == 0 ? 0 : 255;
                mask.at(x, y) = Bgr{a, a, a};
            }
    }
};

TEST(LogoPreview, FittedOntoWhiteThroughItsMaskOrTheKey) {
    Logo logo;
    // 270 × 136 preview, aspect 2: the fit rectangle decides where the logo lands.
    const IntRect r = LogoPreviewRect(270, 136, 20, 10);
    const Bitmap plain = ComposeLogoPreview(logo.map, logo.mask, {}, 270, 136);
    ASSERT_EQ(plain.Width, 270);
    const int mid_y = (r.top + r.bottom) / 2;
    EXPECT_EQ(plain.at(r.left + 5, mid_y).r, 255);
    EXPECT_EQ(plain.at(r.left + 5, mid_y).g, 0);                    // red, opaque
    EXPECT_EQ(plain.at(r.left - 1 < 0 ? 0 : r.left - 1, 0).g, 255);  // outside: white

    // Keyed on red: the red half vanishes, whatever the logo's own mask said.
    const Bitmap keyed = ComposeLogoPreview(logo.map, logo.mask, {true, RGBColor(255, 0, 0), 10}, 270, 136);
    EXPECT_EQ(keyed.at(r.left + 5, mid_y).g, 255);

    // An empty logo leaves the preview white.
    const Bitmap empty = ComposeLogoPreview(Bitmap(), Bitmap(), {}, 30, 20);
    EXPECT_EQ(empty.at(15, 10).r, 255);
}

TEST(LogoPreview, InvertTwiceRestores) {
    Logo logo;
    const Bitmap once = InvertedColors(logo.map);
    EXPECT_EQ(once.at(0, 0).r, 0);
    EXPECT_EQ(once.at(0, 0).b, 255);
    const Bitmap twice = InvertedColors(once);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(twice.at(x, y).r, logo.map.at(x, y).r);
}

}  // namespace
}  // namespace lumetra::editor
