#pragma once
// The EXIF editor's engine: a photo's file information and EXIF fields as the rows of a two-column grid
// (name, value), and the edited rows written back into a JPEG without re-encoding its pixels.
//
// Row 0 is the header, rows 1 to 9 describe the file, rows 10 to 61 exist only when the file holds EXIF
// data. A name ending in "   *" marks a read-only row.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/codecs/image_data.h"
#include "core/source_edit/exif_meanings.h"

namespace lumetra::source_edit {

// How numbers are shown and read: the user's locale, passed in by the caller.
struct NumberFormat {
    char decimal_separator = '.';
    std::string thousands_separator = ",";
};

struct ExifRow {
    std::string name;  // the name cell as shown, with its read-only mark
    std::string value;
    bool editable = false;
    std::string read_value;  // the value as read; a row still holding it is not written back
    std::string key;         // the EXIF tag of an EXIF row ("Exif.Photo.FNumber"); empty for the file rows
};

struct ExifParameters {
    std::filesystem::path path;
    bool has_exif = false;
    std::vector<ExifRow> rows;  // 62 rows with EXIF data, 10 without
    // Every EXIF entry the file holds, with the meanings of its values (exif_meanings.h), for showing.
    std::vector<ExifShownRow> shown;

    // The row of a field by its name without the read-only mark ("Model", "XP Title"), ignoring case.
    ExifRow* find(std::string_view field);
    const ExifRow* find(std::string_view field) const;
};

inline constexpr int kRowsWithExif = 62;
inline constexpr int kRowsWithoutExif = 10;

// The field name of a name cell: the read-only mark and the header's padding removed.
std::string FieldName(std::string_view cell);

// Reads the file's parameters without decoding its pixels. `info` is what an image probe found about the
// file; without it JPEG files are probed here and other formats show what their metadata reader knows.
// Throws Error when the file cannot be read or is not a picture.
ExifParameters ReadParameters(const std::filesystem::path& path, const NumberFormat& format = {},
                              const codecs::ImageInfo* info = nullptr);

struct WriteOutcome {
    int changed_fields = 0;  // 0: nothing differed from what was read, the file was not touched
};

// Writes the editable rows whose value differs from what was read into the remembered JPEG, in place and
// without re-encoding its picture (through a temporary file and a rename). Every value is checked before
// anything is written: a value of the wrong kind throws Error naming the row and leaves the file
// unchanged, as do a file that is not a JPEG, a read-only file and a file without EXIF data.
WriteOutcome WriteParameters(const ExifParameters& parameters, const NumberFormat& format = {});

// Formatting shared with the grid, exposed for the tools that show the same values.
std::string ExposureFraction(double seconds);  // "1/250 sec"
std::string FormatNumber(double value, const NumberFormat& format);
std::string FormatFixed2(double value, const NumberFormat& format);        // "%f": two decimals
std::string FormatKilobytes(uint64_t bytes, const NumberFormat& format);   // "#,##0.00 KB"
std::string FormatLocalTime(int64_t unix_seconds);                         // "yyyy-mm-dd hh:mm:ss"

// The same number parsing the write-back uses: an optional sign, digits, at most one decimal separator.
std::optional<double> ParseDecimal(std::string_view text, const NumberFormat& format);

}  // namespace lumetra::source_edit
