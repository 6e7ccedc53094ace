// --exif-text that cannot be written is a usage error, not a run that quietly leaves it out.

#include <gtest/gtest.h>

#include <string>

#include "../support/run_command.h"
#include "../support/temp_dir.h"

namespace {

using lumetra::testing::RunLumetra;
using lumetra::testing::TempDir;

TEST(ExifTextOption, TooLongOrForAFormatWithoutExifIsRefused) {
    TempDir dir;
    const std::string in = "'" + (dir / "in.bmp").string() + "'";
    const std::string out = " -o '" + (dir / "out").string() + "' ";
    // A 1 × 1 BMP is enough: the options are checked before any photo is read.
    lumetra::testing::WriteAll(dir / "in.bmp", std::string("BM\x3a\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0\x01\0\0\0"
                                                           "\x01\0\x18\0\0\0\0\0\x04\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"
                                                           "\0\0\0\0\xff\xff\xff\0", 58));
    const auto png = RunLumetra("convert " + in + out + "--format png --exif-text hello");
    EXPECT_EQ(png.status, 2) << png.out;
    EXPECT_NE(png.out.find("--exif-text does not apply"), std::string::npos) << png.out;

    const auto long_text = RunLumetra("convert " + in + out + "--format jpg --exif-text " + std::string(40000, 'x'));
    EXPECT_EQ(long_text.status, 2) << long_text.out.substr(0, 300);
    EXPECT_NE(long_text.out.find("EXIF data holds at most"), std::string::npos) << long_text.out.substr(0, 300);

    const auto fine = RunLumetra("convert " + in + out + "--format jpg --exif-text hello");
    EXPECT_EQ(fine.status, 0) << fine.out;
}

}  // namespace
