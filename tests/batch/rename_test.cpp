// New names from patterns: counters in digits and letters, padding, steps, case options, unsafe names.

#include "core/batch/rename.h"
#include "core/batch/batch_run.h"

#include <gtest/gtest.h>

namespace lumetra::batch {
namespace {

TEST(Rename, LetterCounterIsBase26WithAAsZero) {
    const std::pair<long long, const char*> cases[] = {
        {0, "A"}, {25, "Z"}, {26, "BA"}, {27, "BB"}, {675, "ZZ"}, {676, "BAA"}, {-1, "@"}};
    for (auto [n, s] : cases) {
        EXPECT_EQ(y_abc(n), s) << n;
        if (n >= 0) {
            EXPECT_EQ(y_123(s), std::to_string(n)) << s;
        }
    }
    EXPECT_EQ(y_123("AB"), "1");  // a leading A is a zero digit
}

TEST(Rename, PatternExpansion) {
    EXPECT_EQ(newname("a", "#-#", 5, true), "5-5");      // every run shows the same value
    EXPECT_EQ(newname("a", "##", 1234, true), "1234");   // never cut
    EXPECT_EQ(newname("a", "###", -5, true), "0-5");     // padding goes in front of the sign
    EXPECT_EQ(newname("img", "*_##", 2, false), "img_AC");
    EXPECT_EQ(newname("x", "no pattern", 1, true), "no pattern");
}

TEST(Rename, ListOfNewNames) {
    struct Case {
        RenameOptions options;
        std::vector<std::string> photos;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{"Photo_###", "*", true, 7, 1, kNoChange}, {"a.jpg", "b.png"}, {"Photo_007.jpg", "Photo_008.png"}},
        {{"*_#", "*", false, 25, 1, kNoChange}, {"a.jpg", "b.png"}, {"a_Z.jpg", "b_BA.png"}},
        {{"*", "*", true, 0, 1, kAllLower}, {"IMG_1.JPG"}, {"img_1.jpg"}},
        {{"*", "*", true, 0, 1, kNameUpper}, {"img.jpg"}, {"IMG.jpg"}},
        {{"*", "*", true, 0, 1, kExtUpper}, {"img.jpg"}, {"img.JPG"}},
        {{"*_#", "*", true, 0, 1, kNoChange}, {"README", "x.y.z"}, {"README_0", "x.y_1.z"}},
        {{"#", "*", true, 3, 0, kNoChange}, {"a.jpg", "b.jpg"}, {"3.jpg", "3.jpg"}},  // step 0
        {{"x_##", "#", true, 1, 2, kNoChange}, {"a.jpg", "b.jpg"}, {"x_01.1", "x_03.3"}},
        {{"*", "*", true, 0, 1, kAllUpper}, {"ärger.jpg"}, {"äRGER.JPG"}},  // ASCII letters only
    };
    for (const auto& c : cases) {
        const auto rows = ComputeNewNames(c.photos, c.options);
        ASSERT_EQ(rows.size(), c.photos.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].old_name, c.photos[i]);
            EXPECT_EQ(rows[i].new_name, c.expected[i]) << c.options.name_pattern;
        }
    }
}

TEST(Rename, GeneratedNamesNeverLeaveTheOutputFolder) {
    RenameOptions o{"../../etc/*", "*", true, 0, 1, kNoChange};
    EXPECT_EQ(ComputeNewNames({"passwd"}, o)[0].new_name, ".._.._etc_passwd");
    o.name_pattern = "..";
    EXPECT_EQ(ComputeNewNames({"noext"}, o)[0].new_name, "_");
    o.name_pattern = "a\\b";
    EXPECT_EQ(ComputeNewNames({"x.jpg"}, o)[0].new_name, "a_b.jpg");
    EXPECT_EQ(SafeFileName("."), "_");
    EXPECT_EQ(SafeFileName("ok name.jpg"), "ok name.jpg");
    EXPECT_EQ(DefaultNamePattern("holiday.2024.jpg"), "holiday.2024###");
    EXPECT_EQ(DefaultNamePattern("noext"), "noext###");
}

// The rename panel's list and the run read the layer the same way: a letter start is the stored letter's
// number, and every new name is a safe file name.
TEST(Rename, RowsFromTheRenameLayer) {
    layers::RenameLayer layer;
    layer.name = "Trip/*_#";
    layer.ext = "*";
    layer.name_layer.by_abc = true;
    layer.name_layer.begin_abc = u'Z';
    layer.name_layer.skip = 1;
    layer.name_layer.option = kNameUpper;
    const auto rows = RenameRowsFromLayer(layer, {"a.jpg", "b.png"});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].new_name, "TRIP_A_Z.jpg");
    EXPECT_EQ(rows[1].new_name, "TRIP_B_BA.png");

    layer.name_layer.by_abc = false;
    layer.name_layer.by_123 = true;
    layer.name_layer.begin_point = -5;
    layer.name = "###";
    layer.name_layer.option = kNoChange;
    EXPECT_EQ(RenameRowsFromLayer(layer, {"a.jpg"})[0].new_name, "0-5.jpg");

    // Hidden, the layer still lists names, but the run keeps the photos' own.
    layers::LayerList stack;
    stack.Add(std::make_unique<layers::RenameLayer>(layer)).Visible = false;
    EXPECT_TRUE(NewNamesFromStack(stack, {{"a.jpg", {}}}).empty());
}

}  // namespace
}  // namespace lumetra::batch
