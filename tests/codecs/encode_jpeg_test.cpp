// JPEG output: pixels, quality, resolution, and the source's metadata carried over with the EXIF block
// brought up to date (text, pixel dimensions, a thumbnail of the written picture).

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <gtest/gtest.h>

#include <cmath>

#include <exiv2/exiv2.hpp>

#include "core/codecs/encode.h"
#include "core/base/error.h"
#include "encode_test_util.h"

namespace lumetra::codecs {
namespace {

using namespace lumetra::testutil;

const std::filesystem::path kCanon = std::filesystem::path(LUMETRA_TEST_DATA) / "photos/Canon_40D.jpg";

struct JpegRead {
    int width = 0, height = 0, components = 0;
    int density_unit = 0, x_density = 0;
    int first_quant = 0;
    std::vector<uint8_t> rgb;
};

JpegRead ReadJpeg(const std::vector<uint8_t>& bytes) {
    JpegRead r;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    r.density_unit = cinfo.density_unit;
    r.x_density = cinfo.X_density;
    r.first_quant = cinfo.quant_tbl_ptrs[0] ? cinfo.quant_tbl_ptrs[0]->quantval[0] : 0;
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    r.width = static_cast<int>(cinfo.output_width);
    r.height = static_cast<int>(cinfo.output_height);
    r.components = cinfo.output_components;
    r.rgb.resize(static_cast<size_t>(r.width) * r.height * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = &r.rgb[static_cast<size_t>(cinfo.output_scanline) * r.width * 3];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return r;
}

TEST(EncodeJpeg, PixelsQualityAndResolution) {
    const Bitmap pic = MakePicture(64, 48);
    JpegWriteParams p;
    p.quality = 98;
    p.dpi_x = p.dpi_y = 300;
    const JpegRead r = ReadJpeg(EncodeJpeg(pic, p));
    EXPECT_EQ(r.width, 64);
    EXPECT_EQ(r.height, 48);
    EXPECT_EQ(r.components, 3);
    EXPECT_EQ(r.density_unit, 1);
    EXPECT_EQ(r.x_density, 300);
    // Colours come out where they went in (BGR rows read as BGR): compare block centres.
    for (const auto& [x, y] : {std::pair{8, 12}, {24, 12}, {40, 36}, {56, 36}}) {
        const Bgr c = pic.Pixels[y][x];
        const uint8_t* got = &r.rgb[static_cast<size_t>(y * 64 + x) * 3];
        EXPECT_NEAR(got[0], c.r, 4);
        EXPECT_NEAR(got[1], c.g, 4);
        EXPECT_NEAR(got[2], c.b, 4);
    }
    // Quality sets the tables: the first luminance quantiser is 16 at 50, 1 at 98.
    EXPECT_EQ(r.first_quant, 1);
    p.quality = 50;
    EXPECT_EQ(ReadJpeg(EncodeJpeg(pic, p)).first_quant, 16);
    // Without a resolution only the aspect ratio is stored.
    EXPECT_EQ(ReadJpeg(EncodeJpeg(pic, JpegWriteParams{})).density_unit, 0);
}

// The encoder starts with room for about one byte a pixel; noise at quality 100 needs several times that,
// so the output has to grow past the first buffer and still come out whole.
TEST(EncodeJpeg, OutputLargerThanItsFirstBufferComesOutWhole) {
    Bitmap pic(600, 400);
    uint32_t seed = 12345;
    for (int y = 0; y < pic.Height; ++y)
        for (int i = 0; i < 3 * pic.Width; ++i) pic.row(y)[i] = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 24);
    JpegWriteParams p;
    p.quality = 100;
    const std::vector<uint8_t> bytes = EncodeJpeg(pic, p);
    ASSERT_GT(bytes.size(), size_t{600 * 400 + 65536});
    const JpegRead r = ReadJpeg(bytes);
    EXPECT_EQ(r.width, 600);
    EXPECT_EQ(r.height, 400);
    EXPECT_EQ(bytes[bytes.size() - 2], 0xFF);  // ends with the end-of-image marker
    EXPECT_EQ(bytes[bytes.size() - 1], 0xD9);
}

TEST(EncodeJpeg, CarriesMetadataAndUpdatesTheExifBlock) {
    ScratchDir dir;
    Metadata meta;
    const auto exif = RunCommand("exiftool -b -EXIF " + Quote(kCanon)).out;
    const auto icc = RunCommand("exiftool -b -ICC_Profile " + Quote(kCanon)).out;
    ASSERT_GT(exif.size(), 1000u);
    ASSERT_GT(icc.size(), 1000u);
    meta.exif.assign(exif.begin(), exif.end());
    meta.icc.assign(icc.begin(), icc.end());
    meta.xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
               "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:creator><rdf:Seq>"
               "<rdf:li>Ann Example</rdf:li></rdf:Seq></dc:creator></rdf:Description></rdf:RDF></x:xmpmeta>";
    const uint8_t iptc[] = {0x1C, 0x02, 0x05, 0x00, 0x05, 'T', 'i', 't', 'l', 'e'};  // 2:05 ObjectName
    meta.iptc.assign(std::begin(iptc), std::end(iptc));

    JpegWriteParams p;
    p.quality = 90;
    p.metadata = &meta;
    p.set_exif_text = true;
    p.exif_text = "Watermarked by Ann";
    const Bitmap pic = MakeGradient(320, 120);  // not the photo's 100 × 68
    const auto file = dir / "out.jpg";
    WriteBytes(file, EncodeJpeg(pic, p));

    const auto tags = RunCommand("exiftool -s -s -s -f -Make -Model -ImageDescription -Copyright "
                                 "-ExifImageWidth -ExifImageHeight -ThumbnailImage -ProfileDescription "
                                 "-XMP-dc:Creator -IPTC:ObjectName -Warning " + Quote(file));
    EXPECT_EQ(tags.out,
              "Canon\nCanon EOS 40D\nWatermarked by Ann\nWatermarked by Ann\n320\n120\n"
              "(Binary data " + std::to_string(RunCommand("exiftool -b -ThumbnailImage " + Quote(file)).out.size()) +
              " bytes, use -b option to extract)\nsRGB IEC61966-2.1\nAnn Example\nTitle\n-\n");
    // The thumbnail shows the written picture: its proportions, at most 160 × 120.
    WriteBytes(dir / "thumb.jpg", [&] {
        const auto s = RunCommand("exiftool -b -ThumbnailImage " + Quote(file)).out;
        return std::vector<uint8_t>(s.begin(), s.end());
    }());
    EXPECT_EQ(RunCommand("identify -format '%w %h' " + Quote(dir / "thumb.jpg")).out, "160 60");
    EXPECT_EQ(RunCommand("identify " + Quote(file)).status, 0);
}

TEST(EncodeJpeg, ExifTextWithoutSourceExifAndCorruptSourceExif) {
    ScratchDir dir;
    JpegWriteParams p;
    p.set_exif_text = true;
    p.exif_text = "Enter image description here...";
    WriteBytes(dir / "a.jpg", EncodeJpeg(MakePicture(40, 30), p));
    EXPECT_EQ(RunCommand("exiftool -s -s -s -ImageDescription -ExifImageWidth " + Quote(dir / "a.jpg")).out,
              "Enter image description here...\n40\n");

    // A damaged EXIF block is not carried; the picture is still written.
    Metadata bad;
    bad.exif = {'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3};
    JpegWriteParams q;
    q.metadata = &bad;
    const auto bytes = EncodeJpeg(MakePicture(40, 30), q);
    EXPECT_EQ(ReadJpeg(bytes).width, 40);

    // Nothing to say: no EXIF block at all.
    WriteBytes(dir / "b.jpg", EncodeJpeg(MakePicture(40, 30), JpegWriteParams{}));
    EXPECT_EQ(RunCommand("exiftool -s -s -s -EXIF:all " + Quote(dir / "b.jpg")).out, "");
}

TEST(EncodeJpeg, RefusesWhatJpegCannotHold) {
    EXPECT_THROW(EncodeJpeg(Bitmap(), JpegWriteParams{}), Error);
    EXPECT_THROW(EncodeJpeg(Bitmap(70000, 1), JpegWriteParams{}), Error);
    // An EXIF text that cannot fit is an error, not a file written without it.
    JpegWriteParams p;
    p.set_exif_text = true;
    p.exif_text.assign(40000, 'x');
    EXPECT_THROW(EncodeJpeg(MakePicture(40, 30), p), Error);
}

// EXIF's RATIONAL is unsigned: the resolution is written with that type, whatever the source block used.
TEST(EncodeJpeg, ResolutionIsAnUnsignedRational) {
    JpegWriteParams p;
    p.set_exif_text = true;
    p.exif_text = "x";
    p.dpi_x = 300;
    p.dpi_y = 200;
    const std::vector<uint8_t> block = BuildOutputExif({}, MakePicture(40, 30), p);
    Exiv2::ExifData exif;
    Exiv2::ExifParser::decode(exif, block.data(), static_cast<uint32_t>(block.size()));
    for (const char* key : {"Exif.Image.XResolution", "Exif.Image.YResolution"}) {
        const auto it = exif.findKey(Exiv2::ExifKey(key));
        ASSERT_NE(it, exif.end()) << key;
        EXPECT_EQ(it->typeId(), Exiv2::unsignedRational) << key;
    }
    EXPECT_EQ(exif["Exif.Image.XResolution"].toRational(0).first, 300);
}

}  // namespace
}  // namespace lumetra::codecs
