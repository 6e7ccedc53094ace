// The grid cell's button zones and the shortened names.

#include "core/thumbnails/grid_cell.h"

#include <gtest/gtest.h>

namespace lumetra::thumbnails {
namespace {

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
    for (const auto& c : cases) EXPECT_EQ(CellButtonAt(c.x, c.y), c.want) << c.x << "," << c.y;
    // The zones lie on the pictures drawn in the card.
    for (CellButton b : {CellButton::Exif, CellButton::FullScreen, CellButton::Remove}) {
        const int centre_x = kCardOffset + CellButtonX(b) + kButtonSize / 2;
        const int centre_y = kCardOffset + kButtonY + kButtonSize / 2;
        EXPECT_EQ(CellButtonAt(centre_x, centre_y), b);
    }
}

TEST(GridCell, LongNamesAreCutBetweenCharacters) {
    EXPECT_EQ(ShortCellName("ABCDEFGHIJKLMNOP", ByteBoundaries("ABCDEFGHIJKLMNOP")), "ABCDEFGHIJKLMNOP");  // 16
    EXPECT_EQ(ShortCellName("IMG_20240101_123456.jpg", ByteBoundaries("IMG_20240101_123456.jpg")), "IMG_20240101_...");
    // "é" written as e + combining acute (3 bytes) and "日" (3 bytes): one character each.
    const std::string name = "e\xCC\x81\xE6\x97\xA5" "bcdefghijklmnopq.jpg";
    std::vector<size_t> b = {0, 3};
    for (size_t i = 6; i < name.size(); ++i) b.push_back(i);
    EXPECT_EQ(ShortCellName(name, b), "e\xCC\x81\xE6\x97\xA5" "bcdefghijkl...");
}

}  // namespace
}  // namespace lumetra::thumbnails
