#pragma once
// Fonts with the semantics of a Windows logical font, because layer records store sizes that way: the
// requested height is the character cell (ascent + descent of the scaled face), the requested width is the
// average character width (0: the face's natural proportions). Text is shaped with HarfBuzz; characters the
// face lacks are drawn from a fallback face that fontconfig picks.

#include <memory>
#include <string>
#include <string_view>

#include "core/imaging/bitmap.h"

namespace lumetra::text {

struct FontSpec {
    std::string face;       // family name; Arial, Times New Roman and Courier New map to Liberation faces
    int width = 0;          // average character width in pixels; 0 keeps the face's proportions
    int height = 0;         // cell height in pixels
    int weight = 400;       // 400 normal, 700 bold (synthesised when the family has no bold face)
    bool italic = false;    // synthesised as an oblique when the family has no italic face
    bool underline = false;
};

class FontLibrary;

class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Cell height, ascent and descent in pixels; the cell height equals the requested height.
    int CellHeight() const;
    int Ascent() const;
    int Descent() const;
    // Average character width in pixels: the requested width, or the face's own when 0 was asked for.
    int AverageCharWidth() const;
    // The family actually used (after substitution).
    const std::string& FamilyName() const;
    bool SyntheticBold() const;
    bool SyntheticItalic() const;

    // Advance width of s in pixels.
    int TextWidth(std::string_view s);

    // Draws s with the top of its cell at (x, y), anti-aliased, clipped to dst. With back, the cell
    // (TextWidth × CellHeight) is first filled with that colour; otherwise only the glyphs are drawn.
    void DrawText(Bitmap& dst, int x, int y, std::string_view s, Bgr color, const Bgr* back = nullptr);

private:
    friend class FontLibrary;
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace lumetra::text
