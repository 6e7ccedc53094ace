/*
 * Builds pixel-sized fonts from FreeType faces and draws text with them into 24-bit BGR bitmaps.
 * OpenFace scales each face so that the Windows cell matches the requested height. The primary
 * face has to be opened first, as index 0, because it sets the metrics and the stretch that
 * fallback faces reuse. Layout gives each character a face through FaceFor, which caches
 * fontconfig fallbacks per code point, then shapes each run with HarfBuzz into positions in 26.6
 * units. Render rasterises and caches glyphs with any synthetic slant or bolding, and DrawText
 * blends their coverage over the bitmap.
 */
#include "core/text/font.h"

#include "core/text/font_internal.h"

#include <algorithm>
#include <cstring>

#include "core/base/error.h"
#include "core/imaging/rounding.h"
#include "core/base/utf.h"

namespace lumetra::text {

namespace {

// Ascent and descent of the Windows cell in font units: the OS/2 win metrics, else the horizontal header.
void CellUnits(FT_Face face, double& ascent, double& descent) {
    const auto* os2 = static_cast<const TT_OS2*>(FreeType().FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // A version of 0xFFFF is treated as no OS/2 table.
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
    } else {
        ascent = face->ascender;
        // FreeType's descender is negative below the baseline, so it is negated into a positive
        // depth.
        descent = -face->descender;
    }
    // When neither source gives a positive height, the cell is set to 0.8 em above and 0.2 em
    // below: with 2048 units per em, 1638.4 and 409.6.
    if (ascent + descent <= 0) {
        ascent = 0.8 * face->units_per_EM;
        descent = 0.2 * face->units_per_EM;
    }
}

// The average width of lower-case text with the letter weights of the original OS/2 definition. The
// Liberation faces stand in for Arial, Times New Roman and Courier New with identical advances, but their
// OS/2 tables average over all glyphs; these weights give back the value the Windows faces carry, so a
// stored average width stretches the text exactly as it did there.
double WeightedLowercaseWidth(FT_Face face) {
    // The 27 weights, for a to z and then space, add up to 1000. Dividing the weighted sum by 1000
    // therefore gives a weighted mean advance in font units.
    static constexpr int kWeights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20, 56,
                                         56, 17, 4,  49, 56,  71, 31, 10, 18, 3, 18, 2, 166};
    double sum = 0;
    for (int i = 0; i < 27; ++i) {
        const FT_ULong ch = i < 26 ? FT_ULong('a' + i) : FT_ULong(' ');
        const FT_UInt gid = FreeType().FT_Get_Char_Index(face, ch);
        FT_Fixed adv = 0;
        // A missing letter or a failed advance gives 0, and AverageWidthUnits takes that as no
        // value and falls back.
        if (gid == 0 || FreeType().FT_Get_Advance(face, gid, FT_LOAD_NO_SCALE, &adv) != 0) return 0;
        sum += static_cast<double>(adv) * kWeights[i];
    }
    return sum / 1000.0;
}

double AverageWidthUnits(FT_Face face) {
    const std::string family = face->family_name ? face->family_name : "";
    // A prefix test: only family names starting with "Liberation " use the weighted width; after
    // that come the OS/2 average and then half an em.
    if (family.rfind("Liberation ", 0) == 0) {
        const double w = WeightedLowercaseWidth(face);
        if (w > 0) return w;
    }
    const auto* os2 = static_cast<const TT_OS2*>(FreeType().FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0) return os2->xAvgCharWidth;
    return face->units_per_EM / 2.0;
}

// Whether the face itself is bold or slanted; fontconfig reports a synthesised style as if it were real.
bool FaceIsBold(FT_Face face) {
    const auto* os2 = static_cast<const TT_OS2*>(FreeType().FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // The 600 cut-off matches the weight at which OpenFace asks for bold, so a face already at 600
    // or more is not emboldened again.
    if (os2 && os2->version != 0xFFFF) return os2->usWeightClass >= 600;
    return (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
}

bool FaceIsSlanted(FT_Face face) {
    const auto* os2 = static_cast<const TT_OS2*>(FreeType().FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && (os2->fsSelection & (1u << 9))) return true;  // oblique bit
    return (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
}

// Characters that belong to the run before them: they carry no glyph of their own or attach to the base.
bool JoinsPrevious(char32_t cp) {
    // Controls, the zero-width joiner and non-joiner, and variation selectors stay with the run
    // before them, so they do not split a cluster across faces.
    if (cp < 0x20 || cp == 0x200C || cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F) ||
        (cp >= 0xE0100 && cp <= 0xE01EF))
        return true;
    // Combining marks stay in their base's face, so HarfBuzz can position them on it.
    switch (HarfBuzz().hb_unicode_general_category(HarfBuzz().hb_unicode_funcs_get_default(), cp)) {
        case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
            return true;
        default:
            return false;
    }
}

// Each channel moves toward c by cov/255 using truncating integer division, so d 0, c 255 and cov
// 128 give 128. Full coverage copies c exactly.
inline void BlendPixel(Bgr& d, Bgr c, int cov) {
    if (cov >= 255) {
        d = c;
        return;
    }
    d.b = static_cast<uint8_t>(d.b + (static_cast<int>(c.b) - d.b) * cov / 255);
    d.g = static_cast<uint8_t>(d.g + (static_cast<int>(c.g) - d.g) * cov / 255);
    d.r = static_cast<uint8_t>(d.r + (static_cast<int>(c.r) - d.r) * cov / 255);
}

void FillRect(Bitmap& dst, int x, int y, int w, int h, Bgr c) {
    // The rectangle is clipped to the bitmap. std::max(x0, x1) turns a rectangle lying wholly left
    // or right of the bitmap into an empty fill instead of a reversed range.
    const int x0 = std::max(x, 0), x1 = std::min(x + w, dst.Width);
    const int y0 = std::max(y, 0), y1 = std::min(y + h, dst.Height);
    for (int yy = y0; yy < y1; ++yy) {
        Bgr* row = dst.Pixels[static_cast<size_t>(yy)];
        std::fill(row + x0, row + std::max(x0, x1), c);
    }
}

}  // namespace

ScaledFace::~ScaledFace() {
    // The HarfBuzz font was made with hb_ft_font_create_referenced and holds its own reference to
    // the face, so both are released.
    if (hb) HarfBuzz().hb_font_destroy(hb);
    if (face) FreeType().FT_Done_Face(face);
}

Font::Impl::~Impl() {
    // Faces are released in the body, before any member is destroyed. The fontconfig set and
    // pattern are built lazily by FaceFor, so they are freed only if they exist.
    faces.clear();
    if (fallbacks) Fontconfig().FcFontSetDestroy(fallbacks);
    if (pattern) Fontconfig().FcPatternDestroy(pattern);
}

int Font::Impl::OpenFace(const std::string& file, int index, bool primary) {
    // A face already open from the same file and index is reused, so characters that fall back to
    // one font share one face and one glyph cache.
    for (size_t i = 0; i < faces.size(); ++i)
        if (faces[i]->file == file && faces[i]->index == index) return static_cast<int>(i);
    auto sf = std::make_unique<ScaledFace>();
    sf->file = file;
    sf->index = index;
    // A face that fails to open, or holds only bitmaps, is refused. For a fallback this returns 0,
    // so the character stays with the primary face.
    if (FreeType().FT_New_Face(lib->FreeTypeHandle(), file.c_str(), index, &sf->face) != 0 ||
        !FT_IS_SCALABLE(sf->face)) {
        if (primary) throw Error("The font file " + file + " could not be opened.");
        return 0;
    }
    double asc = 0, desc = 0;
    CellUnits(sf->face, asc, desc);
    // The scale from font units to pixels makes the Windows cell exactly spec.height. For example,
    // a cell of 2288 units at height 20 gives 0.00874 per unit, or about 17.9 pixels per em at
    // 2048 units per em.
    sf->scale_y = spec.height / (asc + desc);
    const double units = sf->face->units_per_EM;
    const double y_ppem = sf->scale_y * units;
    if (primary) {
        synth_bold = spec.weight >= 600 && !FaceIsBold(sf->face);
        synth_italic = spec.italic && !FaceIsSlanted(sf->face);
        // The ascent is rounded and held within 0..height, so the descent (height minus ascent) is
        // never negative.
        ascent = static_cast<int>(std::clamp<int64_t>(Round(asc * sf->scale_y), 0, spec.height));
        height = spec.height;
        const double natural = AverageWidthUnits(sf->face) * sf->scale_y;
        // stretch scales glyph widths so the average character is spec.width pixels wide; a
        // natural 8 asked to be 10 gives 1.25. A width of 0 keeps natural proportions.
        stretch = spec.width > 0 && natural > 0 ? spec.width / natural : 1.0;
        ave_width = spec.width > 0 ? spec.width : static_cast<int>(Round(natural));
        // FreeType gives the underline position as negative below the baseline, so negating it
        // gives a distance below. A missing thickness counts as a twentieth of an em.
        const double ul_pos = -sf->face->underline_position * sf->scale_y;
        const double ul_thick = (sf->face->underline_thickness > 0 ? sf->face->underline_thickness : units / 20) *
                                sf->scale_y;
        underline_rows = std::max<int>(1, static_cast<int>(Round(ul_thick)));
        // The underline's top row is at least one row under the baseline, then moved up so the bar
        // ends inside the cell. Example: height 20, ascent 16, thickness 1 and position 10 give
        // 26, raised to 19.
        underline_top = ascent + std::max<int>(1, static_cast<int>(Round(ul_pos - ul_thick / 2)));
        underline_top = std::min(underline_top, std::max(ascent, height - underline_rows));
    }
    // The size is given in 26.6 points at 72 dpi, so points equal pixels. The width uses the
    // stretch set when the primary face was opened, and fallback faces share it.
    const auto x26 = std::max<FT_F26Dot6>(1, static_cast<FT_F26Dot6>(Round(y_ppem * stretch * 64)));
    const auto y26 = std::max<FT_F26Dot6>(1, static_cast<FT_F26Dot6>(Round(y_ppem * 64)));
    if (FreeType().FT_Set_Char_Size(sf->face, x26, y26, 72, 72) != 0) {
        if (primary) throw Error("The font " + family + " cannot be scaled to " + std::to_string(spec.height) +
                                 " pixels.");
        return 0;
    }
    // Each face is emboldened or slanted on its own account: a fallback face may lack the bold or italic
    // style that the primary face has, or the other way round.
    if (spec.weight >= 600 && !FaceIsBold(sf->face))
        sf->bold_strength = FreeType().FT_MulFix(sf->face->units_per_EM, sf->face->size->metrics.y_scale) / 24;
    // The bolding width above is the em in 26.6 pixels (FT_MulFix by y_scale) divided by 24, so at
    // 18 pixels per em it is 1152 / 24 = 48, three quarters of a pixel. Italic is decided per face
    // too.
    sf->synth_italic = spec.italic && !FaceIsSlanted(sf->face);
    sf->hb = HarfBuzz().hb_ft_font_create_referenced(sf->face);
    // These are the same load flags Render uses, so shaped advances match the outlines that are
    // drawn.
    HarfBuzz().hb_ft_font_set_load_flags(sf->hb, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    faces.push_back(std::move(sf));
    return static_cast<int>(faces.size() - 1);
}

int Font::Impl::FaceFor(char32_t cp, int previous) {
    // A joining character keeps the previous run's face even when the primary could draw it, so it
    // is shaped with its base.
    if (JoinsPrevious(cp)) return previous;
    // The primary face wins whenever it has the glyph, so the per-character cache holds only
    // answers for characters the primary lacks.
    if (FreeType().FT_Get_Char_Index(faces[0]->face, cp) != 0) return 0;
    if (auto it = face_for_char.find(cp); it != face_for_char.end()) return it->second;
    int found = 0;
    // The request pattern and the sorted fallback list are built on the first character the
    // primary lacks. If FcFontSort returns nothing, the next uncached character tries again.
    if (!fallbacks) {
        if (!pattern) pattern = lib->Request(spec);
        FcResult result = FcResultNoMatch;
        fallbacks = Fontconfig().FcFontSort(lib->Config(), pattern, FcTrue, nullptr, &result);
    }
    if (fallbacks) {
        // The first sorted font that has the character and opens is used; OpenFace's 0 on failure
        // keeps the loop going.
        for (int i = 0; i < fallbacks->nfont && found == 0; ++i) {
            FcPattern* f = fallbacks->fonts[i];
            FcCharSet* cs = nullptr;
            if (Fontconfig().FcPatternGetCharSet(f, FC_CHARSET, 0, &cs) != FcResultMatch ||
                !Fontconfig().FcCharSetHasChar(cs, cp))
                continue;
            FcChar8* file = nullptr;
            int index = 0;
            if (Fontconfig().FcPatternGetString(f, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
            Fontconfig().FcPatternGetInteger(f, FC_INDEX, 0, &index);
            found = OpenFace(reinterpret_cast<const char*>(file), index, false);
        }
    }
    // Without any face for it the primary face's missing-glyph box is drawn, as every text engine does.
    face_for_char.emplace(cp, found);
    return found;
}

std::vector<PlacedGlyph> Font::Impl::Layout(std::string_view s, FT_Pos& advance) {
    std::vector<PlacedGlyph> out;
    advance = 0;
    if (s.empty()) return out;
    // Split into runs of one face each, then shape every run with the whole string as context.
    struct Run {
        size_t start, length;
        int face;
    };
    std::vector<Run> runs;
    for (size_t i = 0; i < s.size();) {
        const size_t start = i;
        const char32_t cp = DecodeUtf8(s, i);
        // With no run yet, the previous face is 0. Consecutive characters with the same face
        // extend one run.
        const int face = FaceFor(cp, runs.empty() ? 0 : runs.back().face);
        if (!runs.empty() && runs.back().face == face)
            runs.back().length += i - start;
        else
            runs.push_back({start, i - start, face});
    }
    hb_buffer_t* buf = HarfBuzz().hb_buffer_create();
    for (const Run& run : runs) {
        HarfBuzz().hb_buffer_clear_contents(buf);
        // The whole string goes into the buffer with the run as the item range, so HarfBuzz sees
        // the neighbouring text as context but makes glyphs only for the run.
        HarfBuzz().hb_buffer_add_utf8(buf, s.data(), static_cast<int>(s.size()), static_cast<unsigned>(run.start),
                                      static_cast<int>(run.length));
        HarfBuzz().hb_buffer_guess_segment_properties(buf);
        const ScaledFace& face = *faces[static_cast<size_t>(run.face)];
        HarfBuzz().hb_shape(face.hb, buf, nullptr, 0);
        unsigned n = 0;
        const hb_glyph_info_t* info = HarfBuzz().hb_buffer_get_glyph_infos(buf, &n);
        const hb_glyph_position_t* pos = HarfBuzz().hb_buffer_get_glyph_positions(buf, &n);
        for (unsigned g = 0; g < n; ++g) {
            // After shaping, codepoint holds the glyph id; it is stored with the pen position plus
            // offset, in the face's 26.6 units.
            out.push_back({run.face, info[g].codepoint, advance + pos[g].x_offset, pos[g].y_offset});
            advance += pos[g].x_advance;
            // Glyphs that advance are pushed apart by the emboldening width that Render adds to
            // each outline; zero-advance marks are not.
            if (pos[g].x_advance != 0) advance += face.bold_strength;
        }
    }
    HarfBuzz().hb_buffer_destroy(buf);
    return out;
}

const Glyph& Font::Impl::Render(int face_index, unsigned gid) {
    // The face index sits in the high 32 bits and the glyph id in the low 32, so equal ids from
    // different faces stay apart.
    const uint64_t key = (static_cast<uint64_t>(face_index) << 32) | gid;
    if (auto it = glyphs.find(key); it != glyphs.end()) return it->second;
    // The entry is created before loading, so a glyph that fails to load or render is cached empty
    // and is not retried.
    Glyph& g = glyphs[key];
    const ScaledFace& sf = *faces[static_cast<size_t>(face_index)];
    FT_Face face = sf.face;
    if (FreeType().FT_Load_Glyph(face, gid, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return g;
    if (sf.synth_italic) {
        // The same slant FreeType's own oblique uses (about 12 degrees).
        FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
        FreeType().FT_Outline_Transform(&face->glyph->outline, &shear);
    }
    // The outline is widened horizontally only, by the same 26.6 amount Layout adds to each
    // advance.
    if (sf.bold_strength > 0) FreeType().FT_Outline_EmboldenXY(&face->glyph->outline, sf.bold_strength, 0);
    if (FreeType().FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return g;
    const FT_Bitmap& bm = face->glyph->bitmap;
    // Only 8-bit gray coverage is kept, and a glyph with no pixels, such as a space, stays empty.
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.width == 0 || bm.rows == 0) return g;
    g.width = static_cast<int>(bm.width);
    g.rows = static_cast<int>(bm.rows);
    g.left = face->glyph->bitmap_left;
    g.top = face->glyph->bitmap_top;
    g.coverage.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.rows));
    for (int r = 0; r < g.rows; ++r) {
        // A negative pitch marks rows stored in the opposite order, so row r is read from rows − 1
        // − r and the coverage always runs top down.
        const unsigned char* src = bm.pitch >= 0 ? bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch
                                                 : bm.buffer + static_cast<ptrdiff_t>(g.rows - 1 - r) * -bm.pitch;
        std::memcpy(&g.coverage[static_cast<size_t>(r) * static_cast<size_t>(g.width)], src,
                    static_cast<size_t>(g.width));
    }
    return g;
}

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::~Font() = default;

int Font::CellHeight() const { return impl_->height; }
int Font::Ascent() const { return impl_->ascent; }
// The descent is whatever of the cell lies below the rounded ascent, so ascent plus descent always
// equals the cell height.
int Font::Descent() const { return impl_->height - impl_->ascent; }
int Font::AverageCharWidth() const { return impl_->ave_width; }
const std::string& Font::FamilyName() const { return impl_->family; }
bool Font::SyntheticBold() const { return impl_->synth_bold; }
bool Font::SyntheticItalic() const { return impl_->synth_italic; }

int Font::TextWidth(std::string_view s) {
    FT_Pos advance = 0;
    impl_->Layout(s, advance);
    // 26.6 units are rounded to whole pixels, so 1000 becomes (1000 + 32) >> 6 = 16.
    return static_cast<int>((advance + 32) >> 6);
}

void Font::DrawText(Bitmap& dst, int x, int y, std::string_view s, Bgr color, const Bgr* back) {
    FT_Pos advance = 0;
    const std::vector<PlacedGlyph> placed = impl_->Layout(s, advance);
    const int width = static_cast<int>((advance + 32) >> 6);
    // The background fills the full cell height across the rounded text width before the glyphs
    // blend over it.
    if (back) FillRect(dst, x, y, width, impl_->height, *back);
    const int baseline = y + impl_->ascent;
    for (const PlacedGlyph& p : placed) {
        const Glyph& g = impl_->Render(p.face, p.gid);
        if (g.coverage.empty()) continue;
        // FreeType's y grows upward, so the rounded y offset and the bitmap top are subtracted
        // from the baseline.
        const int gx = x + static_cast<int>((p.x + 32) >> 6) + g.left;
        const int gy = baseline - static_cast<int>((p.y + 32) >> 6) - g.top;
        // Columns and rows are clipped to the bitmap, so a glyph partly off any edge draws only
        // its visible part.
        const int c0 = std::max(0, -gx), c1 = std::min(g.width, dst.Width - gx);
        const int r0 = std::max(0, -gy), r1 = std::min(g.rows, dst.Height - gy);
        for (int r = r0; r < r1; ++r) {
            const uint8_t* cov = &g.coverage[static_cast<size_t>(r) * static_cast<size_t>(g.width)];
            Bgr* row = dst.Pixels[static_cast<size_t>(gy + r)] + gx;
            for (int c = c0; c < c1; ++c)
                if (cov[c]) BlendPixel(row[c], color, cov[c]);
        }
    }
    // The underline is drawn last, in the text colour and over the same width, from the top row
    // that OpenFace computed.
    if (impl_->spec.underline) FillRect(dst, x, y + impl_->underline_top, width, impl_->underline_rows, color);
}

}  // namespace lumetra::text
