// The grid cell's button zones and the shortened names.

#include "core/thumbnails/grid_cell.h"

#include <gtest/gtest.h>

namespace lumetra::thumbnails {
namespace {

// Treats every byte as the start of a character, which holds only for plain ASCII names.
std::vector<size_t> ByteBoundaries(std::string_view s) {
    std::vector<size_t> b;
    for (size_t i = 0; i < s.size(); ++i) b.push_back(i);
    return b;
}

TEST(GridCell, ButtonZonesAreOpenIntervalsInsideThePictures) {
    struct Case {
        int x, y;
        CellButton want;
    } cases[] = {
        {157, 28, CellButton::Remove},     {151, 22, CellButton::Remove},     {163, 34, CellButton::Remove},
        {150, 28, CellButton::None},       {164, 28, CellButton::None},       {157, 21, CellButton::None},
        {157, 35, CellButton::None},       {142, 28, CellButton::FullScreen}, {136, 28, CellButton::FullScreen},
        {135, 28, CellButton::None},       {149, 28, CellButton::None},       {127, 28, CellButton::Exif},
        {121, 22, CellButton::Exif},       {120, 28, CellButton::None},       {134, 28, CellButton::None},
        {60, 80, CellButton::None},        {-1, 28, CellButton::None},        {166, 28, CellButton::None},
    };
    // Each zone is 13 pixels wide (x 121–133, 136–148, 151–163) and spans y 22–34, with the bounds
    // on both sides excluded.
    for (const auto& c : cases) EXPECT_EQ(CellButtonAt(c.x, c.y), c.want) << c.x << "," << c.y;
    // The zones lie on the pictures drawn in the card.
    for (CellButton b : {CellButton::Exif, CellButton::FullScreen, CellButton::Remove}) {
        // Derives each button's centre from the same constants used for drawing, so the drawn
        // pictures and the hit zones cannot drift apart unnoticed.
        const int centre_x = kCardOffset + CellButtonX(b) + kButtonSize / 2;
        const int centre_y = kCardOffset + kButtonY + kButtonSize / 2;
        EXPECT_EQ(CellButtonAt(centre_x, centre_y), b);
    }
}

TEST(GridCell, ZoomedCellsKeepTheButtonsAtTheCardsTopRight) {
    // The usual size is the fixed cell, zone for zone.
    const CellLayout usual = CellLayoutFor(GridThumbnailSizeAt(kThumbnailPercentDefault));
    EXPECT_EQ(usual.pitch_x, kCellPitchX);
    EXPECT_EQ(usual.pitch_y, kCellPitchY);
    EXPECT_EQ(usual.card_width, kCardWidth);
    EXPECT_EQ(usual.name_characters, 16);
    // Compares every x from just left of the cell to just past its right edge, on the rows at and
    // beside the zone's top and bottom bounds.
    for (int x = -2; x < kCellPitchX + 2; ++x)
        for (int y : {21, 22, 28, 34, 35}) ASSERT_EQ(CellButtonAt(usual, x, y), CellButtonAt(x, y)) << x << "," << y;

    // For every size, pitch_x is the thumbnail width plus 26 and pitch_y the thumbnail height plus
    // 46, e.g. 60 % gives 84 × 63 and a 110 × 109 cell.
    struct Case {
        int percent, thumb_w, thumb_h, pitch_x, pitch_y;
    } cases[] = {{60, 84, 63, 110, 109}, {150, 210, 158, 236, 204}, {200, 280, 210, 306, 256}, {250, 350, 262, 376, 308},
                 {10, 84, 63, 110, 109},  {900, 350, 262, 376, 308}};  // clamped to the range
    for (const auto& c : cases) {
        const CellLayout layout = CellLayoutFor(GridThumbnailSizeAt(c.percent));
        EXPECT_EQ(layout.thumbnail, (ThumbnailSize{c.thumb_w, c.thumb_h})) << c.percent;
        EXPECT_EQ(layout.pitch_x, c.pitch_x) << c.percent;
        EXPECT_EQ(layout.pitch_y, c.pitch_y) << c.percent;
        // Each drawn button is hit at its centre, and the remove zone ends 2 pixels before the cell's edge.
        for (CellButton b : {CellButton::Exif, CellButton::FullScreen, CellButton::Remove}) {
            const int centre_x = kCardOffset + CellButtonX(layout, b) + kButtonSize / 2;
            EXPECT_EQ(CellButtonAt(layout, centre_x, kCardOffset + kButtonY + kButtonSize / 2), b) << c.percent;
        }
        // Because the buttons stay at the card's top right, the remove zone moves with pitch_x, so
        // the edge checks are relative to it.
        EXPECT_EQ(CellButtonAt(layout, layout.pitch_x - 3, 28), CellButton::Remove) << c.percent;
        EXPECT_EQ(CellButtonAt(layout, layout.pitch_x - 2, 28), CellButton::None) << c.percent;
        EXPECT_EQ(CellButtonAt(layout, layout.pitch_x, 28), CellButton::None) << c.percent;
        // At a zoomed size nothing answers at x 20, which lies left of all three zones.
        EXPECT_EQ(CellButtonAt(layout, 20, 28), CellButton::None) << c.percent;
    }
}

TEST(GridCell, LongNamesAreCutBetweenCharacters) {
    // Exactly 16 characters fit, so the name is returned whole with no ellipsis.
    EXPECT_EQ(ShortCellName("ABCDEFGHIJKLMNOP", ByteBoundaries("ABCDEFGHIJKLMNOP")), "ABCDEFGHIJKLMNOP");  // 16
    // A longer name keeps 13 characters and adds "...", totalling the 16-character limit.
    EXPECT_EQ(ShortCellName("IMG_20240101_123456.jpg", ByteBoundaries("IMG_20240101_123456.jpg")), "IMG_20240101_...");
    // "é" written as e + combining acute (3 bytes) and "日" (3 bytes): one character each.
    const std::string name = "e\xCC\x81\xE6\x97\xA5" "bcdefghijklmnopq.jpg";
    std::vector<size_t> b = {0, 3};
    for (size_t i = 6; i < name.size(); ++i) b.push_back(i);
    // The boundaries make the first two characters 3 bytes each, so the 13 kept characters are
    // those two plus "b" to "l", and no multi-byte character is split.
    EXPECT_EQ(ShortCellName(name, b), "e\xCC\x81\xE6\x97\xA5" "bcdefghijkl...");
    // A zoomed cell shows longer names.
    EXPECT_EQ(ShortCellName("IMG_20240101_123456.jpg", ByteBoundaries("IMG_20240101_123456.jpg"), 32), "IMG_20240101_123456.jpg");
    // With a limit of 9, six characters are kept and the ellipsis brings the total to 9.
    EXPECT_EQ(ShortCellName("IMG_20240101_123456.jpg", ByteBoundaries("IMG_20240101_123456.jpg"), 9), "IMG_20...");
}

}  // namespace
}  // namespace lumetra::thumbnails
