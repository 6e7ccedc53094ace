#pragma once
// FreeType, fontconfig and HarfBuzz, opened the first time a text is measured or drawn
// (core/base/lazy_library.h): linked, they and what they bring (GLib, Graphite, Expat, Brotli) would be
// loaded and relocated by every start, also of runs that draw no text and of `lumetra --version`.
//
// The desktop program links them through Qt already; opening them then finds the copies Qt loaded, so the
// faces made here and HarfBuzz's view of them stay in one FreeType.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H
#include <fontconfig/fontconfig.h>
#include <hb-ft.h>
#include <hb.h>

#include "core/base/lazy_library.h"

namespace lumetra::text {

#define LUMETRA_FREETYPE_FUNCTIONS(X) \
    X(FT_Init_FreeType)               \
    X(FT_Done_FreeType)               \
    X(FT_New_Face)                    \
    X(FT_Done_Face)                   \
    X(FT_Set_Char_Size)               \
    X(FT_Get_Char_Index)              \
    X(FT_Get_Advance)                 \
    X(FT_Get_Sfnt_Table)              \
    X(FT_Load_Glyph)                  \
    X(FT_Render_Glyph)                \
    X(FT_Outline_EmboldenXY)          \
    X(FT_Outline_Transform)           \
    X(FT_MulFix)
LUMETRA_LAZY_LIBRARY(FreeTypeLibrary, LUMETRA_SONAME_FREETYPE, "the font renderer (FreeType)",
                     LUMETRA_FREETYPE_FUNCTIONS);

#define LUMETRA_FONTCONFIG_FUNCTIONS(X) \
    X(FcInitLoadConfigAndFonts)         \
    X(FcConfigDestroy)                  \
    X(FcConfigGetConfigFiles)           \
    X(FcConfigGetConfigDirs)            \
    X(FcConfigGetFontDirs)              \
    X(FcConfigSubstitute)               \
    X(FcDefaultSubstitute)              \
    X(FcStrListNext)                    \
    X(FcStrListDone)                    \
    X(FcPatternCreate)                  \
    X(FcPatternDestroy)                 \
    X(FcPatternAddString)               \
    X(FcPatternAddInteger)              \
    X(FcPatternAddBool)                 \
    X(FcPatternGetString)               \
    X(FcPatternGetInteger)              \
    X(FcPatternGetCharSet)              \
    X(FcCharSetHasChar)                 \
    X(FcObjectSetBuild)                 \
    X(FcObjectSetDestroy)               \
    X(FcFontList)                       \
    X(FcFontMatch)                      \
    X(FcFontSort)                       \
    X(FcFontSetDestroy)
LUMETRA_LAZY_LIBRARY(FontconfigLibrary, LUMETRA_SONAME_FONTCONFIG, "the font finder (fontconfig)",
                     LUMETRA_FONTCONFIG_FUNCTIONS);

#define LUMETRA_HARFBUZZ_FUNCTIONS(X)    \
    X(hb_buffer_create)                  \
    X(hb_buffer_destroy)                 \
    X(hb_buffer_clear_contents)          \
    X(hb_buffer_add_utf8)                \
    X(hb_buffer_guess_segment_properties) \
    X(hb_buffer_get_glyph_infos)         \
    X(hb_buffer_get_glyph_positions)     \
    X(hb_ft_font_create_referenced)      \
    X(hb_ft_font_set_load_flags)         \
    X(hb_font_destroy)                   \
    X(hb_shape)                          \
    X(hb_unicode_funcs_get_default)      \
    X(hb_unicode_general_category)
LUMETRA_LAZY_LIBRARY(HarfBuzzLibrary, LUMETRA_SONAME_HARFBUZZ, "the text shaper (HarfBuzz)",
                     LUMETRA_HARFBUZZ_FUNCTIONS);

inline const FreeTypeLibrary& FreeType() { return FreeTypeLibrary::Get(); }
inline const FontconfigLibrary& Fontconfig() { return FontconfigLibrary::Get(); }
inline const HarfBuzzLibrary& HarfBuzz() { return HarfBuzzLibrary::Get(); }

}  // namespace lumetra::text
