#include "core/text/font_choice.h"

#include <gtest/gtest.h>

namespace lumetra::text {
namespace {

TEST(FontChoice, ADesignsFontIsFoundByNameOnAnotherFontOrder) {
    // Made where the list was {Arial, Courier New, Verdana}: Verdana at 2. Here the order differs.
    const std::vector<std::string> here{"Courier New", "DejaVu Sans", "Verdana", "arial"};
    EXPECT_EQ(ChooseFont(here, "Verdana", 2), (FontChoice{"Verdana", 2, true}));
    EXPECT_EQ(ChooseFont(here, "Courier New", 1), (FontChoice{"Courier New", 0, true}));
    // Case is not a different face; the list's spelling is kept.
    EXPECT_EQ(ChooseFont(here, "Arial", 0), (FontChoice{"arial", 3, true}));
    // Not installed: the name stays (fontconfig substitutes when drawing) and so does the stored position.
    EXPECT_EQ(ChooseFont(here, "Gill Sans", 7), (FontChoice{"Gill Sans", 7, false}));
    // No name: the stored position when it is in the list, else the default face.
    EXPECT_EQ(ChooseFont(here, "", 1), (FontChoice{"DejaVu Sans", 1, true}));
    EXPECT_EQ(ChooseFont(here, "", 9), (FontChoice{"arial", 3, true}));
    EXPECT_EQ(ChooseFont({}, "", -1), (FontChoice{"Arial", 0, false}));
}

TEST(FontChoice, AnExactSpellingWinsOverOneThatDiffersInCase) {
    const std::vector<std::string> list{"MyFace", "myface"};
    EXPECT_EQ(FindFamily(list, "myface"), 1);
    EXPECT_EQ(FindFamily(list, "MYFACE"), 0);
    EXPECT_EQ(FindFamily(list, ""), -1);
    EXPECT_EQ(FindFamily(list, "My"), -1);
}

}  // namespace
}  // namespace lumetra::text
