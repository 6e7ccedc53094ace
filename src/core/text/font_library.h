#pragma once
// FontLibrary: the installed fonts, found through fontconfig and opened with FreeType. One library serves
// one thread at a time (a batch worker keeps its own); fonts it makes must not outlive it. Making one opens
// nothing: FreeType starts with the first font, and fontconfig with the first request the lookup file cannot
// answer, so a run that draws no text never loads the text libraries.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/text/font.h"
#include "core/text/font_lookup_cache.h"

namespace lumetra::text {

class FontLibrary {
public:
    // `lookup_file` keeps fontconfig's answers between runs (see font_lookup_cache.h); empty keeps none.
    explicit FontLibrary(std::filesystem::path lookup_file = DefaultFontLookupFile());
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The installed font families, sorted without regard to case, each once: the editor's font list.
    const std::vector<std::string>& Families();

    // The family that a face name resolves to (the Windows core fonts map to their metric-compatible
    // Liberation faces; an unknown name to fontconfig's choice).
    std::string ResolveFamily(const std::string& face);

    // Makes a font; never fails for a missing face (fontconfig substitutes one). Throws Error when no
    // usable font is installed at all.
    std::unique_ptr<Font> MakeFont(const FontSpec& spec);

    // Whether fontconfig's configuration has been loaded: a run whose fonts are all in the lookup file
    // never loads it.
    bool ConfigurationLoaded() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace lumetra::text
