/*
 * Checks the gallery grid's arithmetic, the naming of added pictures and the folder listing
 * against hand-worked values. The grid cases fix a 73-pixel column pitch and a 66-pixel row pitch
 * starting at (9, 4), so any change to those numbers must be carried into every expected origin,
 * height and hit index below.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "core/thumbnails/gallery_grid.h"

namespace lumetra::thumbnails {
namespace {

namespace fs = std::filesystem;

TEST(GalleryGrid, SquaresRowsAndHits) {
    EXPECT_EQ(GallerySquareOrigin(0), (IntPoint{9, 4}));
    EXPECT_EQ(GallerySquareOrigin(5), (IntPoint{374, 4}));
    EXPECT_EQ(GallerySquareOrigin(6), (IntPoint{9, 70}));  // the seventh picture starts the second row
    // Height is 18 plus 66 for each started row: 6 pictures fill one row (18 + 66 = 84), 7 need a
    // second row (18 + 132 = 150), and an empty grid keeps the 18.
    EXPECT_EQ(GalleryGridHeight(6), 84);
    EXPECT_EQ(GalleryGridHeight(7), 150);
    EXPECT_EQ(GalleryGridHeight(0), 18);
    // 440 is the narrowest width that still gives six columns; one pixel less drops to five, and a
    // tiny width still gives one column, never zero.
    EXPECT_EQ(GalleryColumnsFor(440), 6);
    EXPECT_EQ(GalleryColumnsFor(439), 5);
    EXPECT_EQ(GalleryColumnsFor(10), 1);
    // With two columns, index 3 is row 1, column 1: (9 + 73, 4 + 66) = (82, 70).
    EXPECT_EQ(GallerySquareOrigin(3, 2), (IntPoint{82, 70}));

    struct Case {
        int x, y, count, columns, index;
    } cases[] = {
        {15, 10, 7, 6, 0},    // left of the first square still hits it
        {95, 10, 7, 6, 1},    // (95 − 20) div 73 = 1
        {10, 70, 7, 6, 6},    // second row
        {95, 70, 7, 6, -1},   // beyond the last picture
        {460, 10, 7, 6, -1},  // right of the sixth column
        {95, 70, 7, 2, 3},    // two columns: row 1, column 1
        {-1, 10, 7, 6, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GalleryHitTest(c.x, c.y, c.count, c.columns), c.index) << c.x << "," << c.y;
}

TEST(GalleryGrid, AddedPicturesAreNumberedAfterTheListedOnes) {
    std::set<std::string> taken;
    auto is_taken = [&](const std::string& n) { return taken.count(n) > 0; };
    // The added name numbers from the listed count plus one, padded to two digits, and it keeps
    // the letter case of the source's extension.
    EXPECT_EQ(GalleryAddedName(5, "/x/sun.PNG", is_taken), "06.PNG");
    taken = {"06.png"};
    EXPECT_EQ(GalleryAddedName(5, "/x/sun.png", is_taken), "07.png");
    EXPECT_EQ(GalleryAddedName(0, "/x/a.jpg", is_taken), "01.jpg");
    // Past 99 the number widens to three digits instead of wrapping.
    EXPECT_EQ(GalleryAddedName(99, "/x/a.jpg", is_taken), "100.jpg");
}

TEST(GalleryGrid, FilesOfTheFoldersTogetherPicturesOnly) {
    char name[] = "/tmp/gallery_grid_XXXXXX";
    const fs::path root = mkdtemp(name);
    fs::create_directories(root / "program");
    // A directory is created here so that the listing is shown to skip entries that are not
    // regular files.
    fs::create_directories(root / "user" / "sub.png");  // a folder named like a picture is not listed
    for (const char* f : {"program/b.png", "program/a.JPG", "program/notes.txt", "program/noext", "user/01.tga"})
        std::ofstream(root / f) << "x";
    // The missing folder contributes nothing and raises no error, folders keep their argument
    // order, and the text file and the extensionless file are dropped.
    const auto files = GalleryFiles({root / "program", root / "missing", root / "user"});
    const std::vector<fs::path> expected{root / "program/a.JPG", root / "program/b.png", root / "user/01.tga"};
    EXPECT_EQ(files, expected);
    EXPECT_TRUE(GalleryAcceptsExtension(".Tga"));
    EXPECT_FALSE(GalleryAcceptsExtension(".txt"));
    EXPECT_FALSE(GalleryAcceptsExtension(""));
    fs::remove_all(root);
}

}  // namespace
}  // namespace lumetra::thumbnails
