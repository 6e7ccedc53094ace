// fontconfig's answers kept between runs: a library reading them picks exactly the fonts fontconfig picks,
// without loading its configuration, and a damaged or out-of-date file is never believed.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "core/text/font_library.h"
#include "core/text/font_lookup_cache.h"

namespace lumetra::text {
namespace {

namespace fs = std::filesystem;

class FontLookupCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("lumetra-font-lookups-" + std::to_string(std::random_device()()));
        fs::create_directories(dir_);
        file_ = dir_ / "cache" / "font-lookups";
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string ReadFile() const {
        std::ifstream in(file_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void WriteFile(const std::string& text) const {
        fs::create_directories(file_.parent_path());
        std::ofstream(file_, std::ios::binary) << text;
    }

    fs::path dir_, file_;
};

// What a font looks like: its family, its synthetic styles, its metrics and the pixels of a string (the last
// character is in no Latin face, so it comes from a fallback face).
std::string Fingerprint(FontLibrary& lib, const FontSpec& spec) {
    auto font = lib.MakeFont(spec);
    std::string print = font->FamilyName() + "|" + std::to_string(font->SyntheticBold()) +
                        std::to_string(font->SyntheticItalic()) + "|" + std::to_string(font->Ascent()) + "|" +
                        std::to_string(font->AverageCharWidth()) + "|";
    Bitmap pic(200, 40);
    font->DrawText(pic, 2, 2, "Ag\xE4\xB8\xAD", {255, 255, 255});  // "Ag中"
    print.append(reinterpret_cast<const char*>(pic.Bits), static_cast<size_t>(pic.Size));
    return print;
}

const FontSpec kSpecs[] = {
    {"DejaVu Sans", 0, 24, 400, false},  {"DejaVu Sans", 0, 24, 700, false}, {"Arial", 0, 24, 400, true},
    {"Times New Roman", 0, 24, 700, true}, {"No Such Family", 0, 24, 400, false}, {"", 0, 24, 400, false},
};

TEST_F(FontLookupCacheTest, StoredAnswersAreFontconfigsAndSkipItsConfiguration) {
    FontLibrary plain{fs::path()};
    {
        FontLibrary first(file_);
        for (const FontSpec& spec : kSpecs) EXPECT_EQ(Fingerprint(first, spec), Fingerprint(plain, spec)) << spec.face;
    }
    const auto stored = ParseFontLookups(ReadFile());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->entries.size(), std::size(kSpecs));

    FontLibrary later(file_);
    for (const FontSpec& spec : kSpecs) {
        auto font = later.MakeFont(spec);
        EXPECT_EQ(font->FamilyName(), plain.MakeFont(spec)->FamilyName()) << spec.face;
    }
    EXPECT_FALSE(later.ConfigurationLoaded());
    // A character no primary face has still finds its fallback face.
    for (const FontSpec& spec : kSpecs) EXPECT_EQ(Fingerprint(later, spec), Fingerprint(plain, spec)) << spec.face;
    EXPECT_TRUE(later.ConfigurationLoaded());
}

TEST_F(FontLookupCacheTest, DamagedOrOutOfDateFileIsIgnoredAndRewritten) {
    const FontSpec spec = kSpecs[1];
    FontLibrary plain{fs::path()};
    const std::string expected = Fingerprint(plain, spec);
    { FontLibrary(file_).MakeFont(spec); }
    const std::string good = ReadFile();
    const auto stored = ParseFontLookups(good);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->entries.size(), 1u);
    const std::string& font_file = stored->entries[0].answer.file;
    const std::string bold_file = font_file.substr(font_file.rfind('/') + 1);  // DejaVuSans-Bold.ttf
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? s : s.replace(at, from.size(), to);
    };
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"garbage", "\x01\xff not a lookup file\n"},
        {"cut short", good.substr(0, good.size() / 2)},
        {"without its end", good.substr(0, good.size() - 4)},
        {"a configuration file changed since", replace("\t" + stored->watched[0].stamp + "\t", "\t1.0:1:1\t")},
        {"another environment", replace("env\t", "env\tFONTCONFIG_FILE=/elsewhere\x1f")},
        // An answer naming a font file other than the one stamped: the file is not as it was stored.
        {"the font file changed", replace(bold_file, "DejaVuSans.ttf")},
    };
    for (const Case& c : cases) {
        WriteFile(c.text);
        FontLibrary lib(file_);
        lib.MakeFont(spec);
        EXPECT_TRUE(lib.ConfigurationLoaded()) << c.what;  // asked fontconfig rather than the file
        EXPECT_EQ(Fingerprint(lib, spec), expected) << c.what;
        const auto rewritten = ParseFontLookups(ReadFile());
        ASSERT_TRUE(rewritten) << c.what;
        ASSERT_EQ(rewritten->entries.size(), 1u) << c.what;
        EXPECT_EQ(rewritten->entries[0].answer.file, font_file) << c.what;
    }
}

TEST_F(FontLookupCacheTest, UnwritableFolderOnlyCostsTheLookup) {
    WriteFile("");
    FontLibrary lib(file_ / "below-a-file");  // its folder is a file: nothing can be written
    FontLibrary plain{fs::path()};
    EXPECT_EQ(Fingerprint(lib, kSpecs[0]), Fingerprint(plain, kSpecs[0]));
}

TEST(FontLookupFile, RefusesWhatIsNotWholeAndWellFormed) {
    const std::string head = "lumetra font lookups 1\nenv\tLANG=C\npath\t-\t/x\n";
    const std::string font = "font\t1\t0\t0\t1.0:2:3\tDejaVu Sans\t/f.ttf\tDejaVu Sans\n";
    ASSERT_TRUE(ParseFontLookups(head + font + "end\n"));
    for (const std::string& bad : std::initializer_list<std::string>{
             std::string(), head + font + "end", head + font, "lumetra font lookups 2\nenv\t\npath\t-\t/x\nend\n",
             "lumetra font lookups 1\nenv\t\nend\n",                            // nothing watched
             "lumetra font lookups 1\npath\t-\t/x\nend\n",                      // no environment
             head + "font\t2\t0\t0\t1:2:3\ta\t/f\tb\nend\n",                   // not a flag
             head + "font\t1\t0\t-1\t1:2:3\ta\t/f\tb\nend\n",                  // negative index
             head + "font\t1\t0\t99999999999\t1:2:3\ta\t/f\tb\nend\n",         // index out of range
             head + "font\t1\t0\t0\t\ta\t/f\tb\nend\n",                         // no stamp
             head + "font\t1\t0\t0\t1:2:3\ta\t\tb\nend\n",                      // no file
             head + "font\t1\t0\t0\t1:2:3\ta\t/f\tb\textra\nend\n",             // a field too many
             head + font + "path\t-\t/y\nend\n",                                 // a path after the fonts
             head + "\nend\n",                                                   // an empty line
         })
        EXPECT_FALSE(ParseFontLookups(bad)) << bad;
}

TEST(FontLookupFile, WritesBackWhatItReadsAndLeavesOutWhatItCannotWrite) {
    FontLookups lookups;
    lookups.environment = "LANG=C\x1fHOME=/home/a b";
    lookups.watched = {{"/etc/fonts/fonts.conf", "1.5:10:20"}, {"/home/a b/.fonts", "-"}};
    lookups.entries = {{{"", false, true}, {"/f 1.ttf", 3, ""}, "1.0:2:3"},
                       {{"Bad\tface", true, false}, {"/f.ttf", 0, "F"}, "1.0:2:3"}};
    const auto back = ParseFontLookups(FormatFontLookups(lookups));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->environment, lookups.environment);
    ASSERT_EQ(back->watched.size(), 2u);
    EXPECT_EQ(back->watched[1].path, "/home/a b/.fonts");
    EXPECT_EQ(back->watched[1].stamp, "-");
    ASSERT_EQ(back->entries.size(), 1u);
    EXPECT_EQ(back->entries[0].request, lookups.entries[0].request);
    EXPECT_EQ(back->entries[0].answer.file, "/f 1.ttf");
    EXPECT_EQ(back->entries[0].answer.index, 3);
}

}  // namespace
}  // namespace lumetra::text
