/*
 * Checks the text panel's field rules. Each rule takes the typed text and returns the value to
 * store, the text to show back and whether the entry is refused with a message. Position fields
 * map a typed percentage to a fraction and back. Auto-size ratios come from a measured box, and
 * ReadableSampleBackground picks a plate that keeps the sample text readable.
 */
#include "core/editor/text_panel_fields.h"

#include <gtest/gtest.h>

namespace lumetra::editor {
namespace {

TEST(TextPanelFields, EntriesGiveTheirValueTheShownTextAndTheMessage) {
    using Rule = FieldEntry (*)(std::string_view);
    // Out-of-range numbers are clamped with no message. Non-integers, empty text and numbers too
    // large to read are refused, and width, height and rows fall back to 35. Size list and the two
    // shadow fields fall back silently to 18, 2 and 0, and shadow distance rounds decimals.
    const struct {
        const char* name;
        Rule rule;
        const char* typed;
        FieldEntry expected;
    } cases[] = {
        {"width", CharWidthEntry, "abc", {35, "35", true}},
        {"width", CharWidthEntry, "12.5", {35, "35", true}},
        {"width", CharWidthEntry, "", {35, "35", true}},
        {"width", CharWidthEntry, " 48 ", {48, "48", false}},
        {"width", CharWidthEntry, "1500", {1000, "1000", false}},
        {"width", CharWidthEntry, "-3", {0, "0", false}},
        {"width", CharWidthEntry, "99999999999", {35, "35", true}},
        {"height", CellHeightEntry, "2500", {2000, "2000", false}},
        {"height", CellHeightEntry, "1500", {1500, "1500", false}},
        {"height", CellHeightEntry, "x1", {35, "35", true}},
        {"rows", RowSpacingEntry, "abc", {35, "35", true}},
        {"rows", RowSpacingEntry, "40", {40, "40", false}},
        {"size list", SizeListEntry, "48", {48, "48", false}},
        {"size list", SizeListEntry, "huge", {18, "18", false}},
        {"size list", SizeListEntry, "1200", {1000, "1000", false}},
        {"shadow distance", ShadowDistanceEntry, "-7.6", {-8, "-8", false}},
        {"shadow distance", ShadowDistanceEntry, "x", {2, "2", false}},
        {"shadow distance", ShadowDistanceEntry, "300", {256, "256", false}},
        {"shadow softness", ShadowSoftnessEntry, "x", {0, "0", false}},
        {"shadow softness", ShadowSoftnessEntry, "2.5", {2, "2", false}},  // half to even
        {"shadow softness", ShadowSoftnessEntry, "9", {5, "5", false}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.rule(c.typed), c.expected) << c.name << " \"" << c.typed << '"';
}

TEST(TextPanelFields, PositionFieldsKeepTheCentreWithinReach) {
    // Out-of-range percentages such as 200 and −80 are clamped to 150 and −50 without refusal.
    // Text and −10000 are refused and give 0.9, shown as 90.
    const struct {
        const char* typed;
        double fraction;
        const char* shown;
        bool refused;
    } cases[] = {
        {"200", 1.5, "150", false}, {"-80", -0.5, "-50", false}, {"12.5", 0.125, "12.5", false},
        {"abc", 0.9, "90", true},   {"-10000", 0.9, "90", true}, {"150", 1.5, "150", false},
    };
    for (const auto& c : cases) {
        const PositionEntry e = PositionFieldEntry(c.typed);
        EXPECT_DOUBLE_EQ(e.fraction, c.fraction) << c.typed;
        EXPECT_EQ(e.shown, c.shown) << c.typed;
        EXPECT_EQ(e.refused, c.refused) << c.typed;
    }
    EXPECT_EQ(PositionFieldText(0.5), "50");
    EXPECT_EQ(PositionFieldText(-0.5), "-50");
    // The shown text keeps at most six decimals, rounded, and shows none for a whole percentage.
    EXPECT_EQ(PositionFieldText(0.123456789), "12.345679");
    // What a field shows reads back as the same position.
    EXPECT_DOUBLE_EQ(PositionFieldEntry(PositionFieldText(0.3725)).fraction, 0.3725);
}

TEST(TextPanelFields, AutoSizeRatiosNeedSomethingMeasured) {
    // x is the first size over the third (200 / 400), and y is the second over the first (60 /
    // 200). A zero in either divisor gives no ratios.
    const auto r = AutoSizeRatiosOf(200, 60, 400);
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->x, 0.5);
    EXPECT_DOUBLE_EQ(r->y, 0.3);
    EXPECT_FALSE(AutoSizeRatiosOf(0, 60, 400));
    EXPECT_FALSE(AutoSizeRatiosOf(200, 60, 0));
}


TEST(TextPanelFields, TheTextBoxKeepsTypedTextReadable) {
    struct Case {
        Color text, back, want;
    } cases[] = {
        {0x000000, 0xFFFFFF, 0xFFFFFF},  // black on white: the layer's own colours
        {0x0000FF, 0xFFFFFF, 0xFFFFFF},  // brand red on white reads (4 : 1)
        {0xFFFFFF, 0xFFFFFF, 0x202020},  // white on white: near-black behind it
        {0x00FFFF, 0xFFFFFF, 0x202020},  // yellow on white
        {0x202020, 0x000000, 0xFFFFFF},  // near-black on black: white behind it
        {0xFFFFFF, 0x000000, 0x000000},  // white on black stays
        {0x808080, 0x7F7F7F, 0x202020},  // mid grey on mid grey: the darker plate reads better (4.1 : 1 against 3.9 : 1)
    };
    // The given back colour is kept while the pair reads, as red on white does. Otherwise the
    // plate becomes 0x202020 or white, whichever contrasts more with the text.
    for (const auto& c : cases) EXPECT_EQ(ReadableSampleBackground(c.text, c.back), c.want) << std::hex << c.text << " on " << c.back;
}

}  // namespace
}  // namespace lumetra::editor
