#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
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
    if (Fontconfig().FcPatternGetString(p, object, 0, &s) == FcResultMatch && s)
        return reinterpret_cast<const char*>(s);
    return {};
}

struct PatternDeleter {
    void operator()(FcPattern* p) const { Fontconfig().FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

// Everything whose change can change fontconfig's answers: its configuration files and the folders they
// are in, the font folders, and the user's places that it only lists once they exist.
std::vector<std::string> WatchedPaths(FcConfig* config) {
    std::vector<std::string> paths;
    std::set<std::string> seen;
    auto add = [&](std::string path) {
        if (!path.empty() && seen.insert(path).second) paths.push_back(std::move(path));
    };
    auto add_list = [&](FcStrList* list, bool with_folder) {
        if (!list) return;
        while (FcChar8* s = Fontconfig().FcStrListNext(list)) {
            const std::string path = reinterpret_cast<const char*>(s);
            add(path);
            if (with_folder) add(std::filesystem::path(path).parent_path().string());
        }
        Fontconfig().FcStrListDone(list);
    };
    add_list(Fontconfig().FcConfigGetConfigFiles(config), true);
    add_list(Fontconfig().FcConfigGetConfigDirs(config), false);
    add_list(Fontconfig().FcConfigGetFontDirs(config), false);
    for (std::string& place : UserFontPlaces()) add(std::move(place));
    return paths;
}

}  // namespace

FcConfig* FontLibrary::Impl::Config() {
    // A configuration of our own: nothing is shared with other libraries or threads, and all of it is
    // released with the library.
    if (!config) config = Fontconfig().FcInitLoadConfigAndFonts();
    if (!config) throw Error("The font configuration could not be loaded.");
    return config;
}

FcPattern* FontLibrary::Impl::Request(const FontSpec& spec) {
    FcConfig* c = Config();
    PatternPtr p(Fontconfig().FcPatternCreate());
    if (!p) throw Error("Out of memory while looking up a font.");
    const std::string family = MapCoreFont(spec.face);
    if (!family.empty())
        Fontconfig().FcPatternAddString(p.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    Fontconfig().FcPatternAddInteger(p.get(), FC_WEIGHT, spec.weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    Fontconfig().FcPatternAddInteger(p.get(), FC_SLANT, spec.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    Fontconfig().FcPatternAddBool(p.get(), FC_SCALABLE, FcTrue);
    Fontconfig().FcConfigSubstitute(c, p.get(), FcMatchPattern);
    Fontconfig().FcDefaultSubstitute(p.get());
    return p.release();
}

FT_Library FontLibrary::Impl::FreeTypeHandle() {
    if (!ft && FreeType().FT_Init_FreeType(&ft) != 0) {
        ft = nullptr;
        throw Error("The font engine could not be started.");
    }
    return ft;
}

FontLibrary::FontLibrary(std::filesystem::path lookup_file)
    : impl_(std::make_unique<Impl>(std::move(lookup_file))) {}

FontLibrary::~FontLibrary() {
    if (impl_->config) Fontconfig().FcConfigDestroy(impl_->config);
    if (impl_->ft) FreeType().FT_Done_FreeType(impl_->ft);
}

bool FontLibrary::ConfigurationLoaded() const { return impl_->config != nullptr; }

const std::vector<std::string>& FontLibrary::Families() {
    if (impl_->families_loaded) return impl_->families;
    PatternPtr all(Fontconfig().FcPatternCreate());
    FcObjectSet* os = Fontconfig().FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = Fontconfig().FcFontList(impl_->Config(), all.get(), os);
    Fontconfig().FcObjectSetDestroy(os);
    std::set<std::string> seen;
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            std::string name = PatternString(set->fonts[i], FC_FAMILY);
            if (!name.empty()) seen.insert(std::move(name));
        }
        Fontconfig().FcFontSetDestroy(set);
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
    PatternPtr request(impl_->Request(spec));
    FcResult result = FcResultNoMatch;
    PatternPtr match(Fontconfig().FcFontMatch(impl_->Config(), request.get(), &result));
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

    const FontRequest key{spec.face, spec.weight >= 600, spec.italic};
    std::optional<FontAnswer> answer = impl_->lookups.Find(key);
    if (!answer) {
        PatternPtr request(impl_->Request(spec));
        FcResult result = FcResultNoMatch;
        PatternPtr match(Fontconfig().FcFontMatch(impl_->Config(), request.get(), &result));
        if (!match) throw Error("No usable font is installed.");
        answer = FontAnswer{PatternString(match.get(), FC_FILE), 0, PatternString(match.get(), FC_FAMILY)};
        if (answer->file.empty()) throw Error("No usable font is installed.");
        Fontconfig().FcPatternGetInteger(match.get(), FC_INDEX, 0, &answer->index);
        impl_->lookups.Store(key, *answer, WatchedPaths(impl_->Config()));
        impl->pattern = request.release();  // kept for the fallback lookups
    }
    impl->family = answer->family;
    // Synthetic bold and italic are decided from the face file itself when it is opened.
    const std::string file = answer->file;
    const int index = answer->index;
    impl->OpenFace(file, index, true);
    return std::unique_ptr<Font>(new Font(std::move(impl)));
}

}  // namespace lumetra::text
