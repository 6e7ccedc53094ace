#pragma once
// Which entry of this machine's font list a design's font is. A design names its font and also keeps the
// position the font had in the list of the machine where it was made; lists differ between machines, so the
// name decides and the position is worked out again here.

#include <string>
#include <string_view>
#include <vector>

namespace lumetra::text {

// The face a new text starts with. Where it is not installed fontconfig draws it with its metric-compatible
// substitute, and designs made here still name it.
inline constexpr std::string_view kDefaultFontName = "Arial";

// The position of `name` in `families`: an exact match first, else one that differs only in ASCII case;
// -1 when the list does not hold it.
int FindFamily(const std::vector<std::string>& families, std::string_view name);

struct FontChoice {
    std::string name;        // the face the text is drawn with (as the list spells it when installed)
    int index = -1;          // its position in the list; for a face that is not installed, the stored one
    bool installed = false;  // the list holds it
    bool operator==(const FontChoice&) const = default;
};

// A design's font on this machine: chosen by its name; a name the list lacks is kept (fontconfig substitutes
// a face when drawing) with the stored position. Only a design without a name falls back to its stored
// position, and to the default face when that position is not in the list either.
FontChoice ChooseFont(const std::vector<std::string>& families, const std::string& name, int stored_index);

// The face a new text starts with: the default face, at its position when installed, else at 0.
FontChoice DefaultFont(const std::vector<std::string>& families);

}  // namespace lumetra::text
