// The EXIF window's values: codes with their meanings, exposures, apertures and GPS positions, on numbers
// and on real camera photos.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "core/source_edit/exif_editor.h"
#include "core/source_edit/exif_meanings.h"

namespace lumetra::source_edit {
namespace {

namespace fs = std::filesystem;

// The cases show the flash value read bit by bit. 0x01 means fired, 0x08 on, 0x10 off, 0x18 auto,
// 0x20 no flash function and 0x40 red-eye, and the 0x06 bits tell whether the return was detected.
// For example 0x1F = 0x18 + 0x06 + 0x01 reads "Auto, fired, return detected".
TEST(ExifMeanings, FlashBitsReadAsWords) {
    const std::pair<long, const char*> cases[] = {
        {0x00, "Did not fire"},
        {0x01, "Fired"},
        {0x05, "Fired, return not detected"},
        {0x07, "Fired, return detected"},
        {0x09, "On, fired"},
        {0x10, "Off, did not fire"},
        {0x18, "Auto, did not fire"},
        {0x1F, "Auto, fired, return detected"},
        {0x20, "No flash function"},
        {0x41, "Fired, red-eye reduction"},
        {0x59, "Auto, fired, red-eye reduction"},
        {9969, "9969"},  // not a flash value: shown as stored
        {-1, "-1"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(FlashMeaning(value), text) << value;
}

// CodeMeaning gives nullopt both for a code missing from a tag's table and for a tag with no
// table. Flash codes come out as the same words FlashMeaning gives.
TEST(ExifMeanings, CodedTagsAndUnknownCodes) {
    EXPECT_EQ(CodeMeaning("Exif.Photo.MeteringMode", 5), "Pattern");
    EXPECT_EQ(CodeMeaning("Exif.Photo.ExposureProgram", 2), "Normal program");
    EXPECT_EQ(CodeMeaning("Exif.Photo.LightSource", 255), "Other");
    EXPECT_EQ(CodeMeaning("Exif.Image.Orientation", 6), "Rotated 90° clockwise");
    EXPECT_EQ(CodeMeaning("Exif.Photo.Flash", 7), "Fired, return detected");
    EXPECT_EQ(CodeMeaning("Exif.Photo.MeteringMode", 7), std::nullopt);  // no such code
    EXPECT_EQ(CodeMeaning("Exif.Image.Model", 1), std::nullopt);         // no codes at all
}

TEST(ExifMeanings, NumbersWithTheirUnits) {
    const NumberFormat dot;
    NumberFormat comma;
    comma.decimal_separator = ',';
    // Times under a second are shown as 1 over the rounded reciprocal: 0.00625 gives 1/160, and
    // 0.3 gives 1/3.33…, rounded to 1/3. A time of at least a second keeps its decimals, and a
    // zero time shows nothing.
    EXPECT_EQ(ExposureTimeText(1.0 / 75, dot), "1/75 s");
    EXPECT_EQ(ExposureTimeText(0.00625, dot), "1/160 s");
    EXPECT_EQ(ExposureTimeText(0.3, dot), "1/3 s");
    EXPECT_EQ(ExposureTimeText(1, dot), "1 s");
    EXPECT_EQ(ExposureTimeText(2.5, comma), "2,5 s");
    EXPECT_EQ(ExposureTimeText(0, dot), "");
    EXPECT_EQ(FNumberText(2.8, dot), "f/2.8");
    EXPECT_EQ(FNumberText(9, dot), "f/9");
    EXPECT_EQ(FNumberText(7.1, comma), "f/7,1");
    // Focal length keeps one decimal, so 21.3125 shows as 21.3.
    EXPECT_EQ(FocalLengthText(21.3125, dot), "21.3 mm");
    EXPECT_EQ(ExposureBiasText(0, dot), "0 EV");
    EXPECT_EQ(ExposureBiasText(-1, dot), "-1 EV");
    // A positive bias gets a plus sign and at most two decimals, so 1/3 becomes +0.33. Whole
    // values show no decimals.
    EXPECT_EQ(ExposureBiasText(1.0 / 3, dot), "+0.33 EV");
    // Degrees, minutes and seconds become decimal degrees with six places: 51 + 1/60 + 30/3600 =
    // 51.025. A reference other than N or S, such as "?", is left out.
    EXPECT_EQ(GpsDegreesText(51, 1, 30, "N", dot), "51.025000° N");
    EXPECT_EQ(GpsDegreesText(33, 52, 4.8, "S", comma), "33,868000° S");
    EXPECT_EQ(GpsDegreesText(7, 35, 31, "?", dot), "7.591944°");
    EXPECT_EQ(GpsAltitudeText(340, false, dot), "340 m above sea level");
    EXPECT_EQ(GpsAltitudeText(12.5, true, dot), "12.5 m below sea level");
}

// The shown rows of a photo by key.
std::map<std::string, std::string> ShownOf(const char* name) {
    const ExifParameters p = ReadParameters(fs::path(LUMETRA_TEST_DATA) / "photos" / name);
    std::map<std::string, std::string> values;
    for (const ExifShownRow& row : p.shown) {
        // These checks sit inside the helper, so a missing label or a key shown twice fails
        // whichever test read the photo.
        EXPECT_FALSE(row.label.empty()) << row.key;
        EXPECT_TRUE(values.emplace(row.key, row.value).second) << "twice: " << row.key;
    }
    return values;
}

TEST(ExifMeanings, CameraPhotosSpeakPhotography) {
    struct Case {
        const char* photo;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"Canon_40D.jpg", "Exif.Photo.Flash", "On, fired"},
        {"Canon_40D.jpg", "Exif.Photo.MeteringMode", "Pattern"},
        {"Canon_40D.jpg", "Exif.Photo.ExposureProgram", "Manual"},
        {"Canon_40D.jpg", "Exif.Photo.ExposureTime", "1/160 s"},
        {"Canon_40D.jpg", "Exif.Photo.FNumber", "f/7.1"},
        {"Canon_40D.jpg", "Exif.Photo.ISOSpeedRatings", "100"},
        {"Canon_40D.jpg", "Exif.Photo.FocalLength", "135 mm"},
        {"Canon_PowerShot_S40.jpg", "Exif.Photo.Flash", "Auto, did not fire"},
        {"Nikon_D70.jpg", "Exif.Photo.MeteringMode", "Centre-weighted average"},
        {"Nikon_D70.jpg", "Exif.Photo.ExposureBiasValue", "-1 EV"},
        {"Nikon_D70.jpg", "Exif.Photo.ISOSpeedRatings", "200"},
        {"exif-org_nikon-e950.jpg", "Exif.Photo.ExposureProgram", "Normal program"},
        {"exif-org_nikon-e950.jpg", "Exif.Photo.ExposureTime", "1/77 s"},
        {"exif-org_nikon-e950.jpg", "Exif.Photo.FNumber", "f/5.5"},
        {"exif-org_nikon-e950.jpg", "Exif.Photo.ISOSpeedRatings", "80"},
        {"gps_samsung.jpg", "Exif.GPSInfo.GPSLatitude", "51.025000° N"},
        {"gps_samsung.jpg", "Exif.GPSInfo.GPSLongitude", "7.591944° E"},
        {"gps_samsung.jpg", "Exif.GPSInfo.GPSAltitude", "340 m above sea level"},
        {"gps_samsung.jpg", "Exif.Image.ResolutionUnit", "Inches"},
    };
    // Each photo is read once and its rows reused for all of its cases.
    std::map<std::string, std::map<std::string, std::string>> photos;
    for (const Case& c : cases) {
        auto it = photos.find(c.photo);
        if (it == photos.end()) it = photos.emplace(c.photo, ShownOf(c.photo)).first;
        const auto value = it->second.find(c.key);
        // ASSERT ends the test when a key is missing, since the value check below would otherwise
        // dereference the end iterator.
        ASSERT_NE(value, it->second.end()) << c.photo << " " << c.key;
        EXPECT_EQ(value->second, c.value) << c.photo << " " << c.key;
    }
}

TEST(ExifMeanings, EveryEntryOfThePhotosOwnDirectoriesIsShownAndNoOther) {
    const std::map<std::string, std::string> shown = ShownOf("Canon_40D.jpg");
    // Tags the editor's fixed rows do not have are there too; the maker notes, the thumbnail's directory
    // and the pointers between directories are not.
    for (const char* key : {"Exif.Photo.ISOSpeedRatings", "Exif.Photo.ExposureMode", "Exif.Photo.WhiteBalance",
                            "Exif.Photo.SceneCaptureType", "Exif.Image.Make", "Exif.Iop.InteroperabilityIndex"})
        EXPECT_TRUE(shown.count(key)) << key;
    // Thumbnail entries, maker notes and the directory pointer are excluded, and no shown value
    // may exceed 520 characters.
    for (const auto& [key, value] : shown) {
        EXPECT_EQ(key.find("Exif.Thumbnail."), std::string::npos) << key;
        EXPECT_EQ(key.find("MakerNote"), std::string::npos) << key;
        EXPECT_NE(key, "Exif.Image.ExifTag");
        EXPECT_LE(value.size(), 520u) << key;
    }
}

}  // namespace
}  // namespace lumetra::source_edit
