// The program's small pictures: the grid thumbnail, the gallery square, the strip picture and the layer-row
// logo, each checked pixel by pixel on pictures whose result is known exactly.

#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>

#include "../support/hand_built_gif.h"
#include "../support/oriented_pictures.h"
#include "../support/temp_dir.h"
#include "core/codecs/encode.h"
#include "core/thumbnails/editor_pictures.h"
#include "core/thumbnails/gallery_thumbnail.h"
#include "core/thumbnails/grid_thumbnail.h"

namespace lumetra::thumbnails {
namespace {

using lumetra::testing::FourQuarters;
using lumetra::testing::JpegWithExif;
using lumetra::testing::OrientationExif;
using lumetra::testing::StoredFor;

constexpr Bgr kWhite{255, 255, 255};

// Compares each of the three channels separately, so a tolerance of 40 allows up to 40 in each
// channel rather than in total.
bool Is(Bgr c, Bgr want, int tolerance = 0) {
    return std::abs(c.b - want.b) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
           std::abs(c.r - want.r) <= tolerance;
}

Bitmap Flat(int w, int h, Bgr c) {
    Bitmap p(w, h);
    p.Fill(c);
    return p;
}

void Save(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    lumetra::testing::WriteAll(p, std::string(bytes.begin(), bytes.end()));
}

// Counts the pixels of `thumb` inside [x0, x1) × [y0, y1) that are not within tolerance of `want`.
int Misses(const Bitmap& thumb, int x0, int y0, int x1, int y1, Bgr want, int tolerance = 0) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += !Is(thumb.at(x, y), want, tolerance);
    return n;
}

TEST(GridThumbnail, PlacementFitsLandscapeToTheWidthAndEverythingElseToTheHeight) {
    const struct {
        int w, h;
        Placement want;
    } cases[] = {
        {1600, 1200, {140, 105, 0, 0}},  // 4 : 3 fills it exactly
        {1200, 1600, {79, 105, 30, 0}},  // Round(78.75), (140 − 79) div 2
        {1000, 800, {140, 112, 0, -3}},  // 5 : 4 overhangs: (105 − 112) div 2 = −3
        {3000, 2000, {140, 93, 0, 6}},   // Round(93.33), 12 div 2
        {100, 100, {105, 105, 17, 0}},   // square: fitted to the height
        {10000, 10, {140, 1, 0, 52}},    // never thinner than one pixel
    };
    for (const auto& c : cases) {
        const Placement p = GridThumbnailPlacement(c.w, c.h);
        EXPECT_EQ(p.width, c.want.width) << c.w << "x" << c.h;
        EXPECT_EQ(p.height, c.want.height) << c.w << "x" << c.h;
        EXPECT_EQ(p.x, c.want.x) << c.w << "x" << c.h;
        EXPECT_EQ(p.y, c.want.y) << c.w << "x" << c.h;
    }
}

TEST(GridThumbnail, PictureIsFittedOnWhiteWithAWhiteOutline) {
    const Bgr grey{90, 100, 110};
    const Bitmap landscape = BuildGridThumbnail(Flat(1600, 1200, grey));
    ASSERT_EQ(landscape.Width, 140);
    ASSERT_EQ(landscape.Height, 105);
    // A 4 : 3 picture fills the cell, and only the one-pixel outline on each edge is white.
    EXPECT_EQ(Misses(landscape, 1, 1, 139, 104, grey), 0);
    EXPECT_EQ(Misses(landscape, 0, 0, 140, 1, kWhite) + Misses(landscape, 0, 104, 140, 105, kWhite) +
                  Misses(landscape, 0, 0, 1, 105, kWhite) + Misses(landscape, 139, 0, 140, 105, kWhite),
              0);

    const Bitmap portrait = BuildGridThumbnail(Flat(1200, 1600, grey));
    // The portrait fills columns 30 to 108 from top to bottom, with white margins of 30 and 31
    // columns beside it.
    EXPECT_EQ(Misses(portrait, 30, 1, 109, 104, grey), 0);
    EXPECT_EQ(Misses(portrait, 0, 0, 30, 105, kWhite), 0);
    EXPECT_EQ(Misses(portrait, 109, 0, 140, 105, kWhite), 0);

    // 5 : 4 overhangs: the top and bottom 3 rows of the fitted picture are cut, the rest fills the cell.
    Bitmap striped(1000, 800);
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 1000; ++x) striped.at(x, y) = y < 400 ? Bgr{0, 0, 200} : Bgr{200, 0, 0};
    const Bitmap cut = BuildGridThumbnail(striped);
    // Row 0 of the cell is row 3 of the 112-row fitted picture, so the colour change falls at
    // about cell row 53; the rows near it are left unchecked because scaling blends them.
    EXPECT_EQ(Misses(cut, 1, 1, 139, 50, {0, 0, 200}), 0);
    EXPECT_EQ(Misses(cut, 1, 55, 139, 104, {200, 0, 0}), 0);
}

TEST(GridThumbnail, UnreadableFilesGiveABlankWhiteThumbnail) {
    lumetra::testing::TempDir dir;
    lumetra::testing::WriteAll(dir / "not_a_picture.jpg", "this is text");
    // Keeps only the first 300 bytes of a valid JPEG, giving a file that starts correctly but is
    // truncated.
    std::string cut(reinterpret_cast<const char*>(JpegWithExif(Flat(64, 64, {1, 2, 3}), {}).data()), 300);
    lumetra::testing::WriteAll(dir / "cut.jpg", cut);
    for (const char* name : {"missing.jpg", "not_a_picture.jpg", "cut.jpg"}) {
        const Bitmap thumb = MakeGridThumbnail(dir / name);
        ASSERT_EQ(thumb.Width, 140) << name;
        ASSERT_EQ(thumb.Height, 105) << name;
        EXPECT_EQ(Misses(thumb, 0, 0, 140, 105, kWhite), 0) << name;
    }
}

// A JPEG of a grey photo whose EXIF holds Orientation 6 and a thumbnail stored sideways like the photo.
std::vector<uint8_t> PhotoWithExifThumbnail(const Bitmap& upright_thumbnail) {
    Exiv2::ExifData exif;
    exif["Exif.Image.Orientation"] = static_cast<uint16_t>(6);
    codecs::JpegWriteParams p;
    // The small picture is stored turned the same way as the photo, so it shows upright only if
    // the loader applies the orientation to it as well.
    const std::vector<uint8_t> small = codecs::EncodeJpeg(StoredFor(upright_thumbnail, 6), p);
    Exiv2::ExifThumb thumb(exif);
    thumb.setJpegThumbnail(small.data(), static_cast<long>(small.size()));
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    // The main photo is plain grey, so quarters seen in the thumbnail can only come from the EXIF
    // thumbnail, while without.jpg carries them in the photo itself.
    return JpegWithExif(StoredFor(Flat(192, 256, {128, 128, 128}), 6),
                        std::vector<uint8_t>(blob.begin(), blob.end()));
}

TEST(GridThumbnail, ComesUprightFromTheExifThumbnailElseFromTheReducedPhoto) {
    lumetra::testing::TempDir dir;
    // 48 × 64 upright (portrait): fitted to 79 × 105 at x 30; quarters 39/40 wide and 52/53 high.
    Save(dir / "with_thumb.jpg", PhotoWithExifThumbnail(FourQuarters(48, 64)));
    Save(dir / "without.jpg", JpegWithExif(StoredFor(FourQuarters(192, 256), 6), OrientationExif(6)));
    for (const char* name : {"with_thumb.jpg", "without.jpg"}) {
        const Bitmap thumb = MakeGridThumbnail(dir / name);
        // The quarters meet at x 30 + 39 = 69 and y 52, so these points lie well inside each
        // quarter; the tolerance of 40 allows for JPEG loss.
        EXPECT_TRUE(Is(thumb.at(45, 25), {0, 0, 255}, 40)) << name << ": red top left";
        EXPECT_TRUE(Is(thumb.at(95, 25), {0, 255, 0}, 40)) << name << ": green top right";
        EXPECT_TRUE(Is(thumb.at(45, 80), {255, 0, 0}, 40)) << name << ": blue bottom left";
        EXPECT_TRUE(Is(thumb.at(95, 80), kWhite, 40)) << name << ": white bottom right";
        // The left margin is checked only up to x 28, one column short of the picture's start at x
        // 30.
        EXPECT_EQ(Misses(thumb, 0, 0, 29, 105, kWhite), 0) << name;
    }
}

TEST(GridThumbnail, AnimatedGifShowsItsFirstFrame) {
    lumetra::testing::TempDir dir;
    using lumetra::testing::GifFrameSpec;
    Save(dir / "anim.gif", lumetra::testing::HandBuiltGif(4, 3, {
        GifFrameSpec{0, 0, 4, 3, std::vector<uint8_t>(12, 1), true, 10, 1, -1},
        GifFrameSpec{0, 0, 4, 3, std::vector<uint8_t>(12, 3), true, 10, 1, -1},
    }));
    const Bitmap thumb = MakeGridThumbnail(dir / "anim.gif");
    // The whole interior must be a single colour, so it cannot be a blend of both frames.
    EXPECT_EQ(Misses(thumb, 1, 1, 139, 104, {0, 0, 255}), 0);
}

TEST(GallerySquare, FitFollowsTheProportions) {
    const struct {
        int w, h;
        GalleryFit want;
    } cases[] = {
        {200, 100, {66, 33, 0, 16}},
        {100, 200, {33, 66, 16, 0}},
        {66, 66, {66, 66, 0, 0}},
        {10, 10, {66, 66, 0, 0}},       // small pictures are enlarged
        {300, 200, {66, 44, 0, 11}},
        {67, 200, {22, 66, 22, 0}},     // 66 · 0.335 = 22.11
    };
    for (const auto& c : cases) {
        const GalleryFit f = GalleryThumbnailFit(c.w, c.h);
        EXPECT_EQ(f.width, c.want.width) << c.w << "x" << c.h;
        EXPECT_EQ(f.height, c.want.height) << c.w << "x" << c.h;
        EXPECT_EQ(f.x, c.want.x) << c.w << "x" << c.h;
        EXPECT_EQ(f.y, c.want.y) << c.w << "x" << c.h;
    }
}

TEST(GallerySquare, TransparentPicturesAreFlattenedOnWhiteAndCentred) {
    codecs::DecodedImage picture;
    picture.bitmap = Flat(200, 100, {0, 0, 200});  // red; its left half fully transparent
    picture.alpha.assign(200 * 100, 255);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) picture.alpha[y * 200 + x] = 0;
    const Bitmap square = BuildGallerySquare(std::move(picture));
    ASSERT_EQ(square.Width, 66);
    ASSERT_EQ(square.Height, 66);
    // The picture's rows are 16 to 48, so rows 0–15 and 49–65 are the white margins.
    EXPECT_EQ(Misses(square, 0, 0, 66, 16, kWhite), 0);   // above the 66 × 33 picture at y 16
    EXPECT_EQ(Misses(square, 0, 49, 66, 66, kWhite), 0);  // below it
    EXPECT_EQ(Misses(square, 0, 16, 32, 49, kWhite), 0);  // the transparent half
    // Columns 32 and 33, where the transparent half meets the opaque half, are left unchecked.
    EXPECT_EQ(Misses(square, 34, 16, 66, 49, {0, 0, 200}), 0);
}

TEST(EditorPictures, StripPictureIsTheGridThumbnailReducedBilinearly) {
    const Bgr grey{90, 100, 110};
    const Bitmap strip = MakeStripPicture(BuildGridThumbnail(Flat(1600, 1200, grey)));
    ASSERT_EQ(strip.Width, 66);
    // 140 × 105 shrinks to 66 wide and 105 · 66 / 140 = 49.5 rows, which becomes 50.
    ASSERT_EQ(strip.Height, 50);
    EXPECT_TRUE(Is(strip.at(0, 0), kWhite));  // the outline's corner
    // The outline shrinks to about a pixel, so only columns and rows from 2 inward are required to
    // be pure grey.
    EXPECT_EQ(Misses(strip, 2, 2, 64, 48, grey), 0);
    // An empty grid thumbnail gives an empty strip picture instead of failing.
    EXPECT_TRUE(MakeStripPicture(Bitmap()).empty());
}

TEST(EditorPictures, LayerRowLogoIsBlendedThroughItsMaskAt84By2) {
    Bitmap logo = Flat(78, 78, {0, 0, 255});
    Bitmap mask(78, 78);  // opaque left half, transparent right half
    for (int y = 0; y < 78; ++y)
        for (int x = 0; x < 39; ++x) mask.at(x, y) = kWhite;
    const LayerRowLogo small = MakeLayerRowLogo(logo, mask);
    // The 78 × 78 logo and mask are both halved to 39 × 39.
    ASSERT_EQ(small.logo.Width, 39);
    ASSERT_EQ(small.mask.Height, 39);
    Bitmap row = Flat(300, 44, {128, 128, 128});
    // The logo is drawn with its top-left corner at (84, 2) in the row.
    DrawLayerRowLogo(small, row);
    // Full mask: t + ⌊255 · (s − t) / 256⌋ → red 128 + 126, blue and green 128 − 128.
    EXPECT_TRUE(Is(row.at(84 + 5, 2 + 20), {0, 0, 254}));
    // Logo column 35 lies in the mask's transparent right half, so the row's grey is unchanged
    // there.
    EXPECT_TRUE(Is(row.at(84 + 35, 2 + 20), {128, 128, 128}));  // under the transparent half
    EXPECT_TRUE(Is(row.at(83, 20), {128, 128, 128}));
    EXPECT_TRUE(Is(row.at(90, 1), {128, 128, 128}));
    // The logo covers rows 2 to 40, 39 rows starting at y 2, so rows 1 and 41 stay grey and rows 2
    // and 40 are blended.
    EXPECT_TRUE(Is(row.at(90, 2), {0, 0, 254}));
    EXPECT_TRUE(Is(row.at(90, 40), {0, 0, 254}));
    EXPECT_TRUE(Is(row.at(90, 41), {128, 128, 128}));
}

}  // namespace
}  // namespace lumetra::thumbnails
