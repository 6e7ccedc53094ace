#pragma once
// Filling the ExifRecord record of a photo from what the probe read, and the photo's date text.

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/codecs/exif_record.h"
#include "core/codecs/image_data.h"

namespace lumetra::codecs {

// Every field of the record from the EXIF block of `info` (numeric fields 0 where a tag is absent, texts
// UTF-8); the pixel size from the header; exif_datetime from PhotoDateText. `path` gives the file time
// used when the EXIF DateTime is absent.
ExifRecord MakeExifRecord(const ImageInfo& info, const std::filesystem::path& path);

// The date text of a photo, "yyyy-mm-dd hh:mm:ss" in local time:
//  - EXIF DateTime present and a valid "YYYY:MM:DD HH:MM:SS" date: that date and time;
//  - present but not a valid date and time (all zeros, say): `now`;
//  - absent (empty): the file's creation time (its birth time where the file system records one, else
//    its modification time); `now` when even that cannot be read.
std::string PhotoDateText(std::string_view exif_datetime, const std::filesystem::path& path, std::time_t now);

// The EXIF form parsed and checked (month 1–12, day within the month, hour < 24, minute and second < 60).
std::optional<std::tm> ParseExifDateTime(std::string_view text);
std::string FormatDateText(const std::tm& t);

// Birth time where the file system has it, else modification time.
std::optional<std::time_t> FileCreationTime(const std::filesystem::path& path);

}  // namespace lumetra::codecs
