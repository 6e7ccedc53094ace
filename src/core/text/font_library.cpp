#include <algorithm>
#include <cctype>
#include <set>

#include "core/base/error.h"
#include "core/text/font_internal.h"

namespace lumetra::text {

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Designs made on Windows name its core fonts; these Liberation faces have the same metrics, so old designs
// keep their line widths.
std::string MapCoreFont(const std::string& face) {
    const std::string l = Lower(face);
    if (l == "arial") return "Liberation Sans";
    if (l == "times new roman") return "Liberation Serif";
    if (l == "courier new") return "Liberation Mono";
    return face;
}

std::string PatternString(FcPattern* p, const char* object) {
    FcChar8* s = nullptr;
    if (FcPatternGetString(p, object, 0, &s) == FcResultMatch && s) return reinterpret_cast<const char*>(s);
    return {};
}

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

// The request as fontconfig sees it, after its substitutions and defaults.
PatternPtr RequestPattern(FcConfig* config, const FontSpec& spec) {
    PatternPtr p(FcPatternCreate());
    if (!p) throw Error("Out of memory while looking up a font.");
    const std::string family = MapCoreFont(spec.face);
    if (!family.empty()) FcPatternAddString(p.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(p.get(), FC_WEIGHT, spec.weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(p.get(), FC_SLANT, spec.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(p.get(), FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, p.get(), FcMatchPattern);
    FcDefaultSubstitute(p.get());
    return p;
}

}  // namespace

FontLibrary::FontLibrary() : impl_(std::make_unique<Impl>()) {
    if (FT_Init_FreeType(&impl_->ft) != 0) throw Error("The font engine could not be started.");
    // A configuration of our own: nothing is shared with other libraries or threads, and all of it is
    // released with this object.
    impl_->config = FcInitLoadConfigAndFonts();
    if (!impl_->config) {
        FT_Done_FreeType(impl_->ft);
        throw Error("The font configuration could not be loaded.");
    }
}

FontLibrary::~FontLibrary() {
    FcConfigDestroy(impl_->config);
    FT_Done_FreeType(impl_->ft);
}

const std::vector<std::string>& FontLibrary::Families() {
    if (impl_->families_loaded) return impl_->families;
    PatternPtr all(FcPatternCreate());
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(impl_->config, all.get(), os);
    FcObjectSetDestroy(os);
    std::set<std::string> seen;
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            std::string name = PatternString(set->fonts[i], FC_FAMILY);
            if (!name.empty()) seen.insert(std::move(name));
        }
        FcFontSetDestroy(set);
    }
    impl_->families.assign(seen.begin(), seen.end());
    std::stable_sort(impl_->families.begin(), impl_->families.end(),
                     [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
    impl_->families_loaded = true;
    return impl_->families;
}

std::string FontLibrary::ResolveFamily(const std::string& face) {
    FontSpec spec;
    spec.face = face;
    PatternPtr request = RequestPattern(impl_->config, spec);
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(impl_->config, request.get(), &result));
    return match ? PatternString(match.get(), FC_FAMILY) : std::string();
}

std::unique_ptr<Font> FontLibrary::MakeFont(const FontSpec& spec) {
    auto impl = std::make_unique<Font::Impl>();
    impl->lib = impl_.get();
    impl->spec = spec;
    // Sizes are not validated by the callers; a zero or absurd size still has to give a drawable font, and
    // a glyph bitmap may not exhaust memory.
    impl->spec.height = std::clamp(spec.height, 1, 10000);
    impl->spec.width = std::clamp(spec.width, 0, 10000);

    PatternPtr request = RequestPattern(impl_->config, spec);
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(impl_->config, request.get(), &result));
    if (!match) throw Error("No usable font is installed.");
    const std::string file = PatternString(match.get(), FC_FILE);
    if (file.empty()) throw Error("No usable font is installed.");
    int index = 0;
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
    impl->family = PatternString(match.get(), FC_FAMILY);
    // Synthetic bold and italic are decided from the face file itself when it is opened.
    impl->pattern = request.release();

    impl->OpenFace(file, index, true);
    return std::unique_ptr<Font>(new Font(std::move(impl)));
}

}  // namespace lumetra::text
