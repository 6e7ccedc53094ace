// Placeholder expansion, line splitting, UTF-8 decoding and date patterns on arbitrary text: the text of a
// layer comes from project files and the EXIF values from photos, both untrusted.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/layers/date_formats.h"
#include "core/layers/placeholders.h"
#include "core/base/utf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lumetra;
    const std::string input(reinterpret_cast<const char*>(data), size);
    // The first part is the layer's text, the rest an EXIF value; both may hold placeholders.
    const size_t cut = input.find('\0');
    const std::string text = input.substr(0, cut);
    const std::string value = cut == std::string::npos ? std::string() : input.substr(cut + 1);

    layers::PhotoFacts facts;
    facts.name = value;
    facts.exif.exif_make = value;
    facts.exif.exif_artist = value;
    layers::DateFormats formats;
    formats.ShortDateFormat = value.substr(0, 64);
    std::tm now{};
    now.tm_year = 124;
    now.tm_mday = 1;
    const auto lines = layers::ExpandLines(layers::SplitLines(text), &facts, formats, [&] { return now; });
    size_t units = 0;
    for (const auto& line : lines) {
        units += Utf16Length(line);
        if (SplitCharacters(line).size() > line.size()) __builtin_trap();
    }
    (void)units;
    (void)layers::ShortDatePatternFromStrftime(text.substr(0, 64));
    return 0;
}
