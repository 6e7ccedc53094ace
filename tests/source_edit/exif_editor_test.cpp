// The EXIF editor's rows and write-back: the formats the grid shows, and edits that change exactly the
// edited tags while the picture's coded bytes stay as they were.

#include <gtest/gtest.h>

#include <map>

#include "core/base/error.h"
#include "core/codecs/metadata_read.h"
#include "core/source_edit/exif_editor.h"
#include "core/source_edit/exiv2_support_internal.h"
#include "jpeg_fixtures.h"

namespace lumetra::source_edit {
namespace {

using namespace fixtures;
namespace fs = std::filesystem;

TEST(ExifFormat, ExposureFractions) {
    const std::pair<double, const char*> cases[] = {
        {0.004, "1/250 sec"},          {0.3, "3/10 sec"},   {1.0 / 3.0, "333333/1000000 sec"},
        {1.0 / 8000.0, "1/8000 sec"},  {30.0, "30/1 sec"}, {0.0, "0/1 sec"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(ExposureFraction(seconds), text) << seconds;
}

TEST(ExifFormat, NumbersSizesAndLocales) {
    const NumberFormat c;
    const NumberFormat german{',', "."};
    EXPECT_EQ(FormatKilobytes(0, c), "0.00 KB");
    EXPECT_EQ(FormatKilobytes(1536, c), "1.50 KB");
    EXPECT_EQ(FormatKilobytes(128, c), "0.12 KB");  // 0.125 rounds half to even
    EXPECT_EQ(FormatKilobytes(384, c), "0.38 KB");  // 0.375
    EXPECT_EQ(FormatKilobytes(5368709120ull, c), "5,242,880.00 KB");  // past 4 GiB
    EXPECT_EQ(FormatKilobytes(5368709120ull, german), "5.242.880,00 KB");
    EXPECT_EQ(FormatNumber(2.8, c), "2.8");
    EXPECT_EQ(FormatNumber(72, c), "72");
    EXPECT_EQ(FormatNumber(2.8, german), "2,8");
    EXPECT_EQ(FormatFixed2(12.3456, c), "12.35");
    EXPECT_EQ(FormatFixed2(-0.5, german), "-0,50");
    EXPECT_EQ(ParseDecimal(" 2.8 ", c), 2.8);
    EXPECT_EQ(ParseDecimal("2,8", german), 2.8);
    for (const char* bad : {"", "2,8", "abc", "1.2.3", "-", "2.8x"}) EXPECT_FALSE(ParseDecimal(bad, c)) << bad;
    EXPECT_EQ(FieldName("DPI (Pixels / Inch)    *"), "DPI (Pixels / Inch)");
    EXPECT_EQ(FieldName("XP Title"), "XP Title");
}

std::map<std::string, std::string> AllTags(const std::vector<uint8_t>& jpeg) {
    std::map<std::string, std::string> tags;
    ExivImage img = OpenExiv(jpeg);
    for (const auto& d : img->exifData()) tags[d.key()] = d.toString();
    return tags;
}

TEST(ExifEditor, RowsOfAPhotoWithAndWithoutExif) {
    TempDir dir;
    const ExifParameters p = ReadParameters(dir.Copy(Photo("Canon_40D.jpg")));
    ASSERT_TRUE(p.has_exif);
    ASSERT_EQ(p.rows.size(), 62u);
    EXPECT_EQ(p.rows[0].name, "                    Name");
    EXPECT_EQ(p.rows[1].name, "Resolution   *");
    EXPECT_EQ(p.rows[1].value, "100 x 68 Pixels");
    EXPECT_EQ(p.rows[2].value, "24");
    EXPECT_EQ(p.rows[3].value, "1");
    EXPECT_EQ(p.rows[4].value, "JPEG Bitmap");
    EXPECT_EQ(p.rows[5].name, "DPI (Pixels / Inch)    *");
    EXPECT_EQ(p.rows[9].value, "7.77 KB");  // 7958 bytes
    EXPECT_EQ(p.rows[6].value.size(), 19u);  // yyyy-mm-dd hh:mm:ss
    EXPECT_EQ(p.rows[12].name, "Model");
    EXPECT_EQ(p.rows[12].value, "Canon EOS 40D");
    EXPECT_EQ(p.rows[19].name, "ExposureTime   *");
    EXPECT_EQ(p.rows[19].value, "1/160 sec");
    EXPECT_EQ(p.rows[20].value, "7.1");
    EXPECT_EQ(p.rows[22].value, "0221");
    for (size_t i = 1; i < p.rows.size(); ++i)
        EXPECT_EQ(p.rows[i].editable, p.rows[i].name.find("   *") == std::string::npos) << p.rows[i].name;

    // Windows XP tags written by Photoshop, resolution from the JFIF header.
    const ExifParameters xp = ReadParameters(dir.Copy(Photo("xmp_no_exif.jpg")));
    EXPECT_EQ(xp.find("XP Title")->value, "Der Goalie bin ig");
    EXPECT_EQ(xp.find("XP Subject")->value, "Cinema");
    EXPECT_EQ(xp.rows[5].value, "300 DPI");

    WriteAll(dir.path() / "plain.jpg", MakeJpeg(Quadrants(48, 32), 80, TJSAMP_GRAY));
    ExifParameters none = ReadParameters(dir.path() / "plain.jpg");
    EXPECT_FALSE(none.has_exif);
    EXPECT_EQ(none.rows.size(), 10u);
    EXPECT_EQ(none.rows[1].value, "48 x 32 Pixels");
    EXPECT_EQ(none.rows[2].value, "8");
    EXPECT_EQ(none.rows[5].value, "96 DPI");  // the file stores no resolution
    EXPECT_EQ(WriteParameters(none).changed_fields, 0);

    EXPECT_THROW(ReadParameters(dir.path() / "missing.jpg"), Error);
    WriteAll(dir.path() / "notes.jpg", {'h', 'e', 'l', 'l', 'o'});
    EXPECT_THROW(ReadParameters(dir.path() / "notes.jpg"), Error);
}

TEST(ExifEditor, EditingModelChangesOnlyThatTagAndKeepsTheScan) {
    TempDir dir;
    const fs::path photo = dir.Copy(Photo("Canon_40D.jpg"));
    const auto before = ReadAll(photo);
    ExifParameters p = ReadParameters(photo);
    p.find("model")->value = "X100";
    EXPECT_EQ(WriteParameters(p).changed_fields, 1);

    const auto after = ReadAll(photo);
    EXPECT_EQ(ScanData(after), ScanData(before));
    auto old_tags = AllTags(before), new_tags = AllTags(after);
    EXPECT_EQ(new_tags["Exif.Image.Model"], "X100");
    old_tags.erase("Exif.Image.Model");
    new_tags.erase("Exif.Image.Model");
    EXPECT_EQ(new_tags, old_tags);
    EXPECT_EQ(ReadParameters(photo).find("Model")->value, "X100");
}

TEST(ExifEditor, TypedFieldsRoundTrip) {
    TempDir dir;
    const fs::path photo = dir.Copy(Photo("Nikon_D70.jpg"));
    const NumberFormat german{',', "."};
    ExifParameters p = ReadParameters(photo, german);
    const std::pair<const char*, const char*> edits[] = {
        {"XP Title", "Grüße aus 日本 🌸"},
        {"XP Author", "Zoë"},
        {"UserComment", "Ünïcødé comment"},
        {"ImageDescription", "Café"},
        {"FNumber", "2,8"},
        {"XResolution", "72,5"},
        {"Orientation", "6"},
        {"ExifImageWidth", "70000"},
        {"ExifVersion", "0230"},
    };
    for (const auto& [field, value] : edits) p.find(field)->value = value;
    EXPECT_EQ(WriteParameters(p, german).changed_fields, static_cast<int>(std::size(edits)));
    const ExifParameters again = ReadParameters(photo, german);
    for (const auto& [field, value] : edits) EXPECT_EQ(again.find(field)->value, value) << field;
    const auto tags = AllTags(ReadAll(photo));
    EXPECT_EQ(tags.at("Exif.Photo.FNumber"), "14/5");  // kept exact, not a binary approximation
    EXPECT_EQ(tags.at("Exif.Image.XResolution"), "145/2");

    // A cleared cell removes its tag.
    ExifParameters clear = ReadParameters(photo, german);
    clear.find("XP Author")->value = "";
    WriteParameters(clear, german);
    EXPECT_EQ(AllTags(ReadAll(photo)).count("Exif.Image.XPAuthor"), 0u);
}

TEST(ExifEditor, BadValuesAndUnwritableFilesChangeNothing) {
    TempDir dir;
    const fs::path photo = dir.Copy(Photo("Canon_40D.jpg"));
    const auto before = ReadAll(photo);
    const std::pair<const char*, const char*> bad[] = {
        {"FNumber", "abc"}, {"FNumber", "2.8.1"}, {"Orientation", "six"}, {"Orientation", "70000"},
        {"XResolution", "-3"}, {"ExifVersion", "22"},
    };
    for (const auto& [field, value] : bad) {
        ExifParameters p = ReadParameters(photo);
        p.find("Model")->value = "written before the bad row?";
        p.find(field)->value = value;
        EXPECT_THROW(WriteParameters(p), Error) << field << " = " << value;
        EXPECT_EQ(ReadAll(photo), before);
    }

    // Read-only rows are not written.
    ExifParameters ro = ReadParameters(photo);
    ro.find("Flash")->value = "1";
    EXPECT_EQ(WriteParameters(ro).changed_fields, 0);
    EXPECT_EQ(ReadAll(photo), before);

    // A read-only file, and a file that turned out not to be a JPEG.
    ExifParameters p = ReadParameters(photo);
    p.find("Model")->value = "X";
    fs::permissions(photo, fs::perms::owner_read);
    EXPECT_THROW(WriteParameters(p), Error);
    EXPECT_EQ(ReadAll(photo), before);
    fs::permissions(photo, fs::perms::owner_read | fs::perms::owner_write);
    const auto tiff = ReadAll(Photo("tiff_Arbitro.tiff"));
    WriteAll(photo, tiff);
    EXPECT_THROW(WriteParameters(p), Error);
    EXPECT_EQ(ReadAll(photo), tiff);
}

// A JPEG holds at most 64 KB of EXIF data; the metadata library drops fields that do not fit instead of
// failing. A value too long for the block is refused with the reason, and the file keeps its old text.
TEST(ExifEditor, AValueThatDoesNotFitIsRefusedAndTheFileKept) {
    TempDir dir;
    const fs::path photo = dir.Copy(Photo("Canon_40D.jpg"));
    const auto before = ReadAll(photo);
    const std::pair<const char*, size_t> too_long[] = {{"ImageDescription", 64000}, {"Model", 65000}};
    for (const auto& [field, length] : too_long) {
        ExifParameters p = ReadParameters(photo);
        p.find(field)->value = std::string(length, 'x');
        try {
            WriteParameters(p);
            ADD_FAILURE() << field << ": " << length << " characters were said to be written";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("too long"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(field), std::string::npos) << e.what();
        }
        EXPECT_TRUE(ReadAll(photo) == before) << field << ": the file changed";
    }
    // A long value that fits is written whole.
    ExifParameters p = ReadParameters(photo);
    p.find("ImageDescription")->value = std::string(23000, 'y');
    EXPECT_EQ(WriteParameters(p).changed_fields, 1);
    EXPECT_EQ(ReadParameters(photo).find("ImageDescription")->value, std::string(23000, 'y'));
}

}  // namespace
}  // namespace lumetra::source_edit

#include "core/codecs/encode.h"
#include "file_fixtures.h"

namespace lumetra::source_edit {
namespace {

using namespace fixtures;
namespace fs = std::filesystem;

std::string RowValue(const ExifParameters& p, const char* field) {
    for (const ExifRow& r : p.rows)
        if (FieldName(r.name) == field) return r.value;
    return "<no row>";
}

// Types other than JPEG show their own depth, frame count and resolution.
TEST(ExifEditor, OtherTypesShowTheFactsOfTheirProbe) {
    TempDir dir;
    const fs::path bmp = dir.path() / "mono.bmp";
    WriteAll(bmp, MakeBmp1({"0110", "1001"}, {0, 0, 0}, {255, 255, 255}));  // 2835 pixels a metre: 72 DPI
    const ExifParameters p = ReadParameters(bmp);
    EXPECT_EQ(RowValue(p, "Bit depth"), "1");
    EXPECT_EQ(RowValue(p, "Frames"), "1");
    EXPECT_EQ(RowValue(p, "DPI (Pixels / Inch)").rfind("72", 0), 0u) << RowValue(p, "DPI (Pixels / Inch)");
    EXPECT_EQ(RowValue(p, "Resolution"), "4 x 2 Pixels");
}

// Damaged files found by fuzzing: a camera file whose metadata reader fails its own bounds checks, and a JPEG
// behind a video container's header that the metadata library would parse as a movie for minutes. Both are an
// Error that names the problem, never an escaped exception or a hang.
TEST(ExifEditor, DamagedFilesAreErrors) {
    TempDir dir;
    for (const char* name : {"fujifilm-raf-overflow.raf", "ftyp-jpeg-quicktime.jpg"}) {
        const fs::path file = dir.Copy(fs::path(LUMETRA_TEST_DATA) / "damaged" / name);
        EXPECT_THROW(ReadParameters(file), Error) << name;
        EXPECT_THROW(OpenExiv(ReadAll(file)), Error) << name;
    }
    EXPECT_FALSE(codecs::ExivReadsAsPicture(ReadAll(dir.path() / "ftyp-jpeg-quicktime.jpg")));
    EXPECT_TRUE(codecs::ExivReadsAsPicture(ReadAll(Photo("Canon_40D.jpg"))));
}

// A field EXIF and XMP both hold says the same in both after an edit, and goes from both when cleared.
// PNG stores pixels a metre: 150 DPI is kept as 5906, which reads back as 150.0124 DPI. The row shows whole
// dots per inch, as the resolution of a picture is given everywhere else.
TEST(ExifEditor, ResolutionIsShownInWholeDotsPerInch) {
    TempDir dir;
    Bitmap pic(3, 2);
    const struct {
        double dpi;
        const char* shown;
    } cases[] = {{150, "150 DPI"}, {299.9, "300 DPI"}, {72, "72 DPI"}};
    for (const auto& c : cases) {
        const fs::path png = dir.path() / "dpi.png";
        WriteAll(png, codecs::EncodePng(pic, codecs::Depth::TrueColor, c.dpi, c.dpi));
        EXPECT_EQ(RowValue(ReadParameters(png), "DPI (Pixels / Inch)"), c.shown) << c.dpi;
    }
}

TEST(ExifEditor, EditsReachTheXmpCopyOfAField) {
    TempDir dir;
    const fs::path photo = dir.path() / "both.jpg";
    WriteAll(photo, MakeJpeg(Quadrants(16, 16), 80));
    {
        const std::vector<uint8_t> bytes = ReadAll(photo);
        ExivImage image = OpenExiv(bytes);
        image->exifData()["Exif.Image.Model"] = "Old camera";
        image->exifData()["Exif.Image.Make"] = "Maker";
        image->xmpData()["Xmp.tiff.Model"] = "Old camera";
        image->xmpData()["Xmp.tiff.Make"] = "Maker";
        image->writeMetadata();
        WriteAll(photo, ExivBytes(*image));
    }
    auto xmp_of = [&](const char* key) {
        const std::vector<uint8_t> bytes = ReadAll(photo);
        ExivImage image = OpenExiv(bytes);
        const auto it = image->xmpData().findKey(Exiv2::XmpKey(key));
        return it == image->xmpData().end() ? std::string("<none>") : it->toString();
    };
    ExifParameters p = ReadParameters(photo);
    p.find("Model")->value = "New camera";
    WriteParameters(p);
    EXPECT_EQ(xmp_of("Xmp.tiff.Model"), "New camera");
    p = ReadParameters(photo);
    p.find("Model")->value = "";
    WriteParameters(p);
    EXPECT_EQ(xmp_of("Xmp.tiff.Model"), "<none>");
    EXPECT_EQ(xmp_of("Xmp.tiff.Make"), "Maker");  // fields not edited stay as they were
}

}  // namespace
}  // namespace lumetra::source_edit
