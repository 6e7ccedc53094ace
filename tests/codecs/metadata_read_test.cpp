// The metadata of TIFF files: a TIFF's own structure (size, samples, compression, strips) is not EXIF,
// so it neither blocks turning the file nor travels into the EXIF of a JPEG made from it.

#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>

#include <string>

#include "core/codecs/encode.h"
#include "core/codecs/metadata_read.h"
#include "core/codecs/probe.h"
#include "encode_test_util.h"

namespace lumetra::codecs {
namespace {

std::vector<std::string> ImageKeys(const std::vector<uint8_t>& block) {
    std::vector<std::string> keys;
    if (block.empty()) return keys;
    Exiv2::ExifData exif;
    Exiv2::ExifParser::decode(exif, block.data(), static_cast<uint32_t>(block.size()));
    for (const Exiv2::Exifdatum& d : exif)
        if (d.groupName() == "Image") keys.push_back(d.tagName());
    return keys;
}

TEST(TiffMetadata, StructureStaysOutOfTheExifAndDescriptionsStay) {
    Bitmap pic = testutil::MakeGradient(20, 10);
    TiffWriteParams params;
    params.compression = TiffCompression::Lzw;
    params.dpi_x = params.dpi_y = 300;
    const std::vector<uint8_t> plain = EncodeTiff(pic, params);

    // A TIFF with a photographer's tags besides its structure.
    InitExiv2();
    auto image = Exiv2::ImageFactory::open(plain.data(), static_cast<long>(plain.size()));
    image->readMetadata();
    image->exifData()["Exif.Image.Artist"] = "Ann Example";
    image->exifData()["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf buf = io.read(static_cast<long>(io.size()));
    const std::vector<uint8_t> tagged(buf.pData_, buf.pData_ + buf.size_);

    for (const auto* file : {&plain, &tagged}) {
        const ImageInfo info = ProbeMemory(*file);
        for (const std::string& key : ImageKeys(info.metadata.exif))
            EXPECT_TRUE(key == "Artist" || key == "Orientation" || key == "XResolution" || key == "YResolution" ||
                        key == "ResolutionUnit" || key == "ExifTag")
                << key;
        // The JPEG made from it carries the descriptions, and none of the TIFF's layout.
        JpegWriteParams p;
        p.metadata = &info.metadata;
        const std::vector<uint8_t> exif = BuildOutputExif(info.metadata.exif, pic, p);
        for (const std::string& key : ImageKeys(exif))
            EXPECT_TRUE(key != "SamplesPerPixel" && key != "Compression" && key != "StripOffsets" &&
                        key != "BitsPerSample" && key != "ImageWidth" && key != "PlanarConfiguration")
                << key;
    }
    const std::vector<std::string> keys = ImageKeys(ProbeMemory(tagged).metadata.exif);
    EXPECT_NE(std::find(keys.begin(), keys.end(), "Artist"), keys.end());
}

}  // namespace
}  // namespace lumetra::codecs
