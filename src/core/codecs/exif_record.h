#pragma once
// ExifRecord: the EXIF values of one photo that text placeholders and rename patterns read. Filled once when
// the photo is added or refreshed; every numeric field starts at 0, texts are UTF-8.

#include <cstdint>
#include <string>

namespace lumetra::codecs {

struct ExifRecord {
    bool has_exif = false;
    std::string exif_make;
    std::string exif_software;
    std::string exif_copyright;
    std::string exif_artist;
    std::string exif_model;
    std::string exif_imagedesk;
    std::string exif_datetime;  // the photo's date text, "yyyy-mm-dd hh:mm:ss"
    std::string exif_Original_DateTime;
    std::string exif_Created_DateTime;
    double exif_shutterspeed = 0;
    double exif_fnumber = 0;
    double exif_flength = 0;
    double exif_exposuretime = 0;
    std::string exif_UserComments;
    int32_t exif_Orientation = 0;
    double exif_Exposure = 0;
    int32_t exif_Exposure_Program = 0;
    double exif_Fstops = 0;
    double EXIF_Aperture = 0;
    double EXIF_MaxAperture = 0;
    double EXIF_Compressed_BPP = 0;
    int32_t EXIF_ISO_speed = 0;
    int32_t EXIF_PixelXDimension = 0;  // from the image header, not the EXIF tag
    int32_t EXIF_PixelYDimension = 0;
    double EXIF_XResolution = 0;
    double EXIF_YResolution = 0;
    int32_t EXIF_MeteringMode = 0;
    int32_t EXIF_LightSource = 0;
    int32_t EXIF_Flash = 0;
};

}  // namespace lumetra::codecs
