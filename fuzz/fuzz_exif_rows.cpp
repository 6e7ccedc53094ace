// Hostile files through the EXIF editor: reading every row of any file, then writing an edit of each kind
// back, must fail with an Error or succeed, never crash; the shown values are always valid UTF-8.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/base/error.h"
#include "core/base/utf.h"
#include "core/source_edit/exif_editor.h"

using namespace lumetra;
using namespace lumetra::source_edit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("fuzz_exif_rows-" + std::to_string(::getpid()) + ".jpg");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        ExifParameters p = ReadParameters(file, NumberFormat{',', "."});
        // What the window shows is valid text whatever the file holds.
        for (const ExifShownRow& row : p.shown)
            if (!IsValidUtf8(row.label) || !IsValidUtf8(row.value)) std::abort();
        if (p.has_exif) {
            for (const char* field : {"Model", "Orientation", "FNumber", "UserComment", "XP Title", "ExifVersion"})
                if (ExifRow* row = p.find(field)) row->value = row->value.empty() ? "1,5" : row->value + "x";
            WriteParameters(p, NumberFormat{',', "."});
            ReadParameters(file);
        }
    } catch (const Error&) {
    }
    return 0;
}
