/*
 * Checks the font library against the faces installed on the machine: cell metrics, name
 * resolution, the family list, width scaling, real and synthetic bold and italic, fallback for
 * missing characters, opaque and transparent drawing, underline and clipping. Every test asks one
 * shared library for fonts through Make. InkCount measures how much a drawing changed a bitmap,
 * which lets two renderings be compared without reference images. The expectations assume the
 * Liberation, DejaVu and WenQuanYi Micro Hei families are installed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "core/text/font_library.h"

namespace lumetra::text {
namespace {

class FontTest : public ::testing::Test {
protected:
    // A function-local static, so a single library is built on first use and shared by every test
    // rather than rebuilt each time.
    static FontLibrary& Lib() {
        static FontLibrary lib;
        return lib;
    }
    // The arguments fill FontSpec in its own order: face, width, height, weight, italic,
    // underline. The tests pass width 0 to get the face's own proportions.
    static std::unique_ptr<Font> Make(const std::string& face, int width, int height, int weight = 400,
                                      bool italic = false, bool underline = false) {
        return Lib().MakeFont(FontSpec{face, width, height, weight, italic, underline});
    }
};

// A pixel counts when any channel differs from `background`, so anti-aliased edge pixels count as
// ink too. The tests pass black because a new Bitmap reads as all zero wherever nothing was drawn.
int InkCount(const Bitmap& b, Bgr background) {
    int n = 0;
    for (int y = 0; y < b.Height; ++y)
        for (int x = 0; x < b.Width; ++x) {
            const Bgr c = b.at(x, y);
            n += c.r != background.r || c.g != background.g || c.b != background.b;
        }
    return n;
}

// Even at 7 pixels the ascent and descent must split the requested height exactly, with the ascent
// the larger part.
TEST_F(FontTest, CellHeightIsTheRequestedHeight) {
    for (const char* face : {"Arial", "Times New Roman", "Courier New", "DejaVu Sans", "WenQuanYi Micro Hei"})
        for (int h : {7, 16, 35, 120}) {
            auto f = Make(face, 0, h);
            EXPECT_EQ(f->CellHeight(), h) << face;
            EXPECT_EQ(f->Ascent() + f->Descent(), h) << face;
            EXPECT_GT(f->Ascent(), f->Descent()) << face;
        }
}

// The lookup ignores case ("times new roman"). An unknown name still yields a usable face with a
// family name and a positive width.
TEST_F(FontTest, CoreWindowsNamesResolveToLiberationAndUnknownNamesStillWork) {
    EXPECT_EQ(Lib().ResolveFamily("Arial"), "Liberation Sans");
    EXPECT_EQ(Lib().ResolveFamily("times new roman"), "Liberation Serif");
    EXPECT_EQ(Lib().ResolveFamily("Courier New"), "Liberation Mono");
    auto f = Make("No Such Face 12345", 0, 30);
    EXPECT_FALSE(f->FamilyName().empty());
    EXPECT_GT(f->TextWidth("abc"), 0);
}

TEST_F(FontTest, FamilyListIsSortedAndHoldsTheInstalledFaces) {
    const auto& families = Lib().Families();
    ASSERT_FALSE(families.empty());
    // The char is cast to unsigned char before tolower, because a negative char would be an
    // invalid argument. The sort order is checked without regard to case.
    auto lower = [](std::string s) {
        for (char& c : s) c = char(std::tolower((unsigned char)c));
        return s;
    };
    EXPECT_TRUE(std::is_sorted(families.begin(), families.end(),
                               [&](const auto& a, const auto& b) { return lower(a) < lower(b); }));
    for (const char* want : {"Liberation Sans", "Liberation Serif", "DejaVu Sans", "WenQuanYi Micro Hei"})
        EXPECT_NE(std::find(families.begin(), families.end(), want), families.end()) << want;
}

// Metric compatibility is the reason for the Liberation faces: Arial's natural average width is its OS/2
// xAvgCharWidth of 904 units over a cell of 2288 units (win ascent 1854 + descent 434), so a 35-pixel cell
// has Round(35 × 904 / 2288) = 14; Times New Roman has 821 over 2269 (Round(35 × 821 / 2269) = 13).
TEST_F(FontTest, AverageWidthScalesTheHorizontalAxisOnly) {
    auto natural = Make("Arial", 0, 40);
    EXPECT_EQ(Make("Arial", 0, 35)->AverageCharWidth(), 14);
    EXPECT_EQ(Make("Times New Roman", 0, 35)->AverageCharWidth(), 13);
    const int nat_w = natural->AverageCharWidth();
    // nat_w / 2 is integer division: a natural width of 17 asks for 8.
    auto wide = Make("Arial", nat_w * 2, 40);
    auto narrow = Make("Arial", nat_w / 2, 40);
    EXPECT_EQ(wide->AverageCharWidth(), nat_w * 2);
    EXPECT_EQ(wide->CellHeight(), 40);
    const std::string s = "The quick brown fox jumps";
    const int w1 = natural->TextWidth(s);
    // The tolerance is 2% of the natural width plus 2 pixels for rounding: with w1 = 500 it allows
    // 12 pixels either way.
    EXPECT_NEAR(wide->TextWidth(s), 2 * w1, w1 / 50 + 2);
    EXPECT_NEAR(narrow->TextWidth(s), w1 / 2, w1 / 50 + 2);
}

TEST_F(FontTest, BoldIsWiderWithARealOrASyntheticBoldFace) {
    const std::string s = "Watermark 2024";
    auto regular = Make("Liberation Sans", 0, 40);
    auto bold = Make("Liberation Sans", 0, 40, 700);
    // Liberation Sans has a real bold face, so no emboldening is applied, yet the text still gets
    // wider.
    EXPECT_FALSE(bold->SyntheticBold());
    EXPECT_GT(bold->TextWidth(s), regular->TextWidth(s));
    // WenQuanYi Micro Hei ships one weight: bold is made by emboldening.
    auto cjk = Make("WenQuanYi Micro Hei", 0, 40);
    auto cjk_bold = Make("WenQuanYi Micro Hei", 0, 40, 700);
    EXPECT_TRUE(cjk_bold->SyntheticBold());
    EXPECT_GT(cjk_bold->TextWidth(s), cjk->TextWidth(s));
    Bitmap a(400, 60), b(400, 60);
    cjk->DrawText(a, 0, 0, s, Bgr{255, 255, 255});
    cjk_bold->DrawText(b, 0, 0, s, Bgr{255, 255, 255});
    // The integer threshold is strict: with 1000 regular ink pixels the bold drawing needs at
    // least 1101.
    EXPECT_GT(InkCount(b, {0, 0, 0}), InkCount(a, {0, 0, 0}) * 11 / 10);
}

TEST_F(FontTest, ItalicIsSynthesisedWhenTheFamilyHasNone) {
    auto upright = Make("WenQuanYi Micro Hei", 0, 40);
    auto italic = Make("WenQuanYi Micro Hei", 0, 40, 400, true);
    EXPECT_TRUE(italic->SyntheticItalic());
    EXPECT_FALSE(Make("Liberation Serif", 0, 40, 400, true)->SyntheticItalic());
    Bitmap a(100, 50), b(100, 50);
    upright->DrawText(a, 10, 0, "l", {255, 255, 255});
    italic->DrawText(b, 10, 0, "l", {255, 255, 255});
    // The slant moves the top of the stroke right of its foot.
    auto first_ink = [](const Bitmap& bmp, int y) {
        for (int x = 0; x < bmp.Width; ++x)
            if (bmp.at(x, y).r > 128) return x;
        return -1;
    };
    // Rows 10 and 30 lie near the top and near the foot of the stroke in a 40-pixel cell drawn at
    // y = 0.
    const int top = 10, foot = 30;
    EXPECT_EQ(first_ink(a, top), first_ink(a, foot));
    EXPECT_GT(first_ink(b, top), first_ink(b, foot) + 2);
}

TEST_F(FontTest, MissingCharactersComeFromAFallbackFace) {
    auto latin = Make("Liberation Sans", 0, 40);
    auto cjk = Make("WenQuanYi Micro Hei", 0, 40);
    const std::string han = "\xE6\xBC\xA2\xE5\xAD\x97";  // 漢字
    // Equal widths show the Latin font took these characters from the same CJK face that renders
    // them directly.
    EXPECT_EQ(latin->TextWidth(han), cjk->TextWidth(han));
    Bitmap a(200, 50);
    latin->DrawText(a, 0, 0, han, {255, 255, 255});
    // More than 200 lit pixels means real glyphs were drawn.
    EXPECT_GT(InkCount(a, {0, 0, 0}), 200);
    // © ® ™ and accented letters are in the face itself and render without boxes.
    EXPECT_GT(latin->TextWidth("\xC2\xA9\xC2\xAE\xE2\x84\xA2 \xC3\xA9"), 0);
}

TEST_F(FontTest, OpaqueDrawingFillsExactlyTheCell) {
    auto f = Make("Arial", 0, 30);
    const std::string s = "Hi, there";
    const int w = f->TextWidth(s);
    Bitmap b(w + 20, 50);
    const Bgr back{10, 20, 30}, ink{200, 210, 220};
    f->DrawText(b, 5, 7, s, ink, &back);
    for (int y = 0; y < b.Height; ++y)
        for (int x = 0; x < b.Width; ++x) {
            // The cell runs from x = 5 for the text width and from y = 7 for the 30-pixel cell
            // height, so up to row 36.
            const bool inside = x >= 5 && x < 5 + w && y >= 7 && y < 37;
            const Bgr c = b.at(x, y);
            if (!inside) {
                EXPECT_EQ(c.r + c.g + c.b, 0) << x << "," << y;
            }
        }
    EXPECT_EQ(b.at(5, 7).b, back.b);
    // The background {10, 20, 30} is never black, so every one of the w × 30 cell pixels must
    // differ from black.
    EXPECT_GT(InkCount(b, {0, 0, 0}), w * 30 - 1);
    // Transparent drawing only touches glyph pixels, all inside the cell.
    Bitmap t(w + 20, 50);
    f->DrawText(t, 5, 7, s, ink);
    int ink_px = 0;
    for (int y = 0; y < t.Height; ++y)
        for (int x = 0; x < t.Width; ++x)
            if (t.at(x, y).r) {
                ++ink_px;
                EXPECT_TRUE(y >= 7 && y < 37) << y;
            }
    EXPECT_GT(ink_px, 50);
    // Glyphs cover more than 50 pixels but less than half the cell, which sets transparent drawing
    // apart from a filled cell.
    EXPECT_LT(ink_px, w * 30 / 2);
}

TEST_F(FontTest, UnderlineDrawsAFullRowInsideTheCell) {
    auto plain = Make("Arial", 0, 30);
    auto under = Make("Arial", 0, 30, 400, false, true);
    // Underlining must not change the advance width.
    EXPECT_EQ(plain->TextWidth("ab c"), under->TextWidth("ab c"));
    Bitmap b(100, 40);
    under->DrawText(b, 0, 0, "ab c", {255, 255, 255});
    const int w = under->TextWidth("ab c");
    int full_rows = 0;
    // Only rows from the baseline down to the cell's last row (29) are searched. A row counts as
    // the underline when all w columns are pure white.
    for (int y = under->Ascent(); y < 30; ++y) {
        bool full = true;
        for (int x = 0; x < w; ++x) full = full && b.at(x, y).r == 255;
        full_rows += full;
    }
    EXPECT_GE(full_rows, 1);
    // Rows 30 to 39, below the 30-pixel cell, must stay untouched.
    for (int x = 0; x < 100; ++x)
        for (int y = 30; y < 40; ++y) ASSERT_EQ(b.at(x, y).r, 0);
}

TEST_F(FontTest, DrawingClipsAndSurvivesHostileText) {
    // A 300-pixel font on a 20 × 10 bitmap puts nearly every glyph out of bounds. The draws start
    // far above and left, partly off the right edge, and with an opaque cell entirely left of the
    // bitmap. The test passes if none of them crash.
    auto f = Make("Arial", 0, 300);
    Bitmap small(20, 10);
    // The explicit count takes exactly 13 bytes of the first literal, and the shorter literal is
    // appended after them.
    const std::string hostile = std::string("\xFF\xC0\x80\xED\xA0\x80\xF4\x90\x80\x80 A\xCC", 13) + "\xE2\x80";
    f->DrawText(small, -150, -100, hostile + "WWW", {255, 255, 255}, nullptr);
    f->DrawText(small, 15, 5, "WWW", {255, 255, 255}, nullptr);
    const Bgr back{1, 2, 3};
    f->DrawText(small, -5000, 8, "x", {1, 1, 1}, &back);
    EXPECT_GE(f->TextWidth(hostile), 0);
    // A requested height of 0 is raised to a one-pixel cell.
    EXPECT_EQ(Make("Arial", 0, 0)->CellHeight(), 1);
}


}  // namespace
}  // namespace lumetra::text
