#pragma once
// Shared between the font library and the fonts it makes; not part of the engine's interface.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/text/font.h"
#include "core/text/font_libraries.h"
#include "core/text/font_library.h"
#include "core/text/font_lookup_cache.h"

namespace lumetra::text {

struct FontLibrary::Impl {
    explicit Impl(std::filesystem::path lookup_file) : lookups(std::move(lookup_file)) {}
    FT_Library ft = nullptr;     // started with the first face: a run that draws no text never opens FreeType
    FcConfig* config = nullptr;  // loaded on first need: a run whose fonts are all in `lookups` never does
    FontLookupCache lookups;
    std::vector<std::string> families;
    bool families_loaded = false;

    FT_Library FreeTypeHandle();
    FcConfig* Config();
    // The request as fontconfig sees it, after its substitutions and defaults; the caller destroys it.
    FcPattern* Request(const FontSpec& spec);
};

// One face scaled to the font's cell: a fallback face gets the same cell height and the same horizontal
// stretch as the primary face so that mixed text keeps one size.
struct ScaledFace {
    FT_Face face = nullptr;
    hb_font_t* hb = nullptr;
    std::string file;
    int index = 0;
    double scale_y = 0;          // pixels per font unit, vertically
    FT_Pos bold_strength = 0;    // 26.6 pixels added by synthetic bold, 0 without
    bool synth_italic = false;
    ~ScaledFace();
};

struct Glyph {
    int width = 0, rows = 0, left = 0, top = 0;
    std::vector<uint8_t> coverage;
};

struct PlacedGlyph {
    int face = 0;
    unsigned gid = 0;
    FT_Pos x = 0;  // 26.6, from the start of the string
    FT_Pos y = 0;  // 26.6, up from the baseline
};

struct Font::Impl {
    FontLibrary::Impl* lib = nullptr;
    FontSpec spec;
    std::string family;
    int height = 0, ascent = 0, ave_width = 0;
    double stretch = 1.0;  // horizontal scale relative to the face's natural proportions
    bool synth_bold = false, synth_italic = false;
    FcPattern* pattern = nullptr;     // the request after substitution, for fallback lookups (made when first needed)
    FcFontSet* fallbacks = nullptr;   // fonts in fontconfig's order of preference, loaded on first need
    std::vector<std::unique_ptr<ScaledFace>> faces;  // [0] is the primary face
    std::unordered_map<char32_t, int> face_for_char;
    std::unordered_map<uint64_t, Glyph> glyphs;
    // Underline band, rows below the top of the cell.
    int underline_top = 0, underline_rows = 0;

    ~Impl();
    // Opens file/index scaled to this font's cell; returns its index in faces.
    int OpenFace(const std::string& file, int index, bool primary);
    int FaceFor(char32_t cp, int previous);
    std::vector<PlacedGlyph> Layout(std::string_view s, FT_Pos& advance);
    const Glyph& Render(int face, unsigned gid);
};

}  // namespace lumetra::text
