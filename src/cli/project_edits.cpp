/*
 * Carries out the `project new`, `project remove` and `project add` edits of a design file. Each
 * entry point parses its arguments with CLI11 inside Guarded, so an EditError, a CLI11 parse error
 * or any std::exception becomes one line through Fail and ReportUsageError, with kUsage as the
 * result. `add` declares the options of every layer kind at once and checks after parsing that
 * each one given belongs to the named kind. It then builds the record with TextFrom, LogoFrom,
 * ResizeFrom or RenameEntry and hands it to AddToDesign.
 */
#include "cli/project_edits.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <exception>
#include <iostream>
#include <optional>

#include "cli/command.h"
#include "core/base/error.h"
#include "core/design/design_builder.h"

namespace lumetra::cli {
namespace {

using namespace lumetra::design;
using namespace lumetra::layers;

// A mistake found after the command line was read (a value out of range, a damaged file).
struct EditError {
    std::string message;
};

// Newlines become spaces and trailing dots and spaces are dropped, so "Cannot read the design."
// followed by a newline becomes "Cannot read the design", and the help hint follows.
int Fail(const std::string& message) {
    std::string line = message;
    std::replace(line.begin(), line.end(), '\n', ' ');
    // The engine's messages are sentences; the hint to the help follows on the same line.
    while (!line.empty() && (line.back() == '.' || line.back() == ' ')) line.pop_back();
    return ReportUsageError("project", line);
}

// Runs an edit; anything it throws is told as a usage error, so every failure reads the same.
template <class Fn>
int Guarded(Fn&& edit) {
    // EditError is caught on its own since it is a plain struct; CLI11's parse errors are caught
    // before the general std::exception.
    try {
        return edit();
    } catch (const EditError& e) {
        return Fail(e.message);
    } catch (const CLI::ParseError& e) {
        return Fail(e.what());
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}

// CLI11 reads its arguments from the back.
void Parse(CLI::App& app, const std::vector<std::string>& args) {
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    app.parse(reversed);
}

// --help is answered before parsing; anything not declared is an error.
void Configure(CLI::App& app) {
    // Removing the help flag keeps CLI11 from handling --help itself.
    app.set_help_flag();
    app.allow_extras(false);
}

// The option's name goes into the message, and only --colour also mentions auto. For example,
// "#FF8000" gives 0x0080FF.
Color ParseColor(const std::string& text, const char* option = "--colour") {
    std::string_view hex = text;
    if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
    uint32_t rgb = 0;
    const auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), rgb, 16);
    if (hex.size() != 6 || ec != std::errc() || end != hex.data() + hex.size()) {
        const std::string or_auto = std::string_view(option) == "--colour" ? " or auto" : "";
        throw EditError{std::string(option) + " takes six hexadecimal digits RRGGBB" + or_auto + ", not \"" + text + "\""};
    }
    // RRGGBB to 0x00BBGGRR
    return static_cast<Color>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

Anchor ParseAnchor(const std::string& text) {
    if (const auto anchor = AnchorFromName(text)) return *anchor;
    throw EditError{"--anchor takes top-left, top, top-right, left, centre, right, bottom-left, bottom or "
                    "bottom-right, not \"" + text + "\""};
}

// "auto" with the allowed anchors (the four corners unless --anchors names others), or one anchor.
AnchoredPlacement ParsePlacement(const std::string& anchor, const std::optional<std::string>& allowed, double margin,
                                 double size) {
    // Bottom-right is only a placeholder for the automatic case and is replaced below; --anchors
    // with a fixed anchor is refused.
    AnchoredPlacement placement{Anchor::kBottomRight, margin, size};
    if (anchor != "auto") {
        if (allowed) throw EditError{"--anchors goes with --anchor auto"};
        placement.anchor = ParseAnchor(anchor);
        return placement;
    }
    placement.auto_anchors = kCornerAnchors;
    if (allowed) {
        placement.auto_anchors = 0;
        std::string_view rest = *allowed;
        // Each comma-separated name adds its bit, so "top-left,bottom-right" allows two anchors
        // and a repeated name changes nothing; any unknown name throws, and the message names it.
        while (true) {
            const size_t comma = rest.find(',');
            const std::string name(rest.substr(0, comma));
            const auto one = AnchorFromName(name);
            if (!one) {
                throw EditError{"--anchors takes a comma-separated list of top-left, top, top-right, left, centre, "
                                "right, bottom-left, bottom and bottom-right, not \"" + name + "\""};
            }
            placement.auto_anchors |= AnchorBit(*one);
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    // The anchor kept for when the automatic choice is switched off: the first the order of ties would take.
    for (const Anchor a : AnchorPreferenceOrder()) {
        if (placement.auto_anchors & AnchorBit(a)) {
            placement.anchor = a;
            break;
        }
    }
    return placement;
}

// "1600x1200" (or with X or ×) as two numbers.
std::pair<int, int> ParseBox(const std::string& text) {
    // x or X is tried first, then the multiplication sign, which takes two bytes in UTF-8, hence
    // skip 2. For example, "1600x1200" cuts at 4, reads 1600 from bytes 0..3 and 1200 from byte 5
    // on.
    size_t cut = text.find_first_of("xX");
    size_t skip = 1;
    if (cut == std::string::npos && (cut = text.find("\u00D7")) != std::string::npos) skip = 2;
    int w = 0, h = 0;
    if (cut != std::string::npos) {
        const char* a = text.data();
        const auto r1 = std::from_chars(a, a + cut, w);
        const auto r2 = std::from_chars(a + cut + skip, a + text.size(), h);
        // Both numbers must fill their parts exactly, so "1600x" and "1600x1200px" fail.
        if (r1.ec == std::errc() && r1.ptr == a + cut && r2.ec == std::errc() && r2.ptr == a + text.size())
            return {w, h};
    }
    throw EditError{"--fit takes WIDTHxHEIGHT in pixels, e.g. 1600x1200, not \"" + text + "\""};
}

// The options of `add`, of every kind; which ones a kind accepts is checked after parsing.
struct AddOptions {
    std::string design, kind;
    std::string text, anchor = "bottom-right", color = "FFFFFF", font = "Arial", file, fit, pattern;
    double margin = 3.0;
    // Left unset until given, because the default size depends on the kind: 5 for text, 20 for a
    // logo.
    std::optional<double> size;
    std::optional<std::string> anchors, light, dark;
    int opacity = 100, rotate = 0;
    // color_given tells an explicit --colour apart from the default FFFFFF, which a logo must not
    // refuse.
    bool shadow = false, tile = false, enlarge = false, color_given = false;
    std::optional<int> long_side, short_side, width, height, percent;
    long long start = 0;
};

// --colour auto with its two variants; nothing for a fixed colour.
std::optional<AutoColor> ParseAutoColor(const AddOptions& o) {
    // Only auto accepts --light and --dark; each one not given keeps AutoColor's own value.
    if (o.color != "auto") {
        if (o.light || o.dark) throw EditError{"--light and --dark go with --colour auto"};
        return std::nullopt;
    }
    AutoColor colors;
    if (o.light) colors.light = ParseColor(*o.light, "--light");
    if (o.dark) colors.dark = ParseColor(*o.dark, "--dark");
    return colors;
}

ProjectEntry TextFrom(const AddOptions& o) {
    TextWatermark t;
    t.text = o.text;
    t.placement = ParsePlacement(o.anchor, o.anchors, o.margin, o.size.value_or(5.0));
    t.placement.auto_color = ParseAutoColor(o);
    t.opacity_percent = o.opacity;
    // With the automatic colour the record keeps the light one, what a reader without it draws.
    t.color = t.placement.auto_color ? t.placement.auto_color->light : ParseColor(o.color);
    t.font = o.font;
    t.shadow = o.shadow;
    t.tile = o.tile;
    t.rotate = o.rotate;
    return TextEntry(t);
}

ProjectEntry LogoFrom(const AddOptions& o) {
    LogoWatermark l;
    l.file = o.file;
    l.placement = ParsePlacement(o.anchor, o.anchors, o.margin, o.size.value_or(20.0));
    // The default colour passes as not given; only an explicit fixed colour is refused.
    if (o.color != "auto" && o.color_given) throw EditError{"a logo takes only --colour auto (a tint)"};
    l.placement.auto_color = ParseAutoColor(o);
    l.opacity_percent = o.opacity;
    return LogoEntry(l);
}

// The caller counts the modes given, so exactly one of the branches below applies.
ProjectEntry ResizeFrom(const AddOptions& o, int given_modes) {
    if (given_modes != 1) {
        throw EditError{"a resize takes one of --long-side, --short-side, --fit, --width, --height and --percent"};
    }
    ResizePanelState p;
    p.resize_first = true;
    // Pixel modes never enlarge unless --enlarge is given.
    p.never_enlarge = !o.enlarge;
    if (o.long_side) p.mode = ResizeMode::kLongSide, p.side = *o.long_side;
    if (o.short_side) p.mode = ResizeMode::kShortSide, p.side = *o.short_side;
    if (o.width) p.mode = ResizeMode::kWidth, p.side = *o.width;
    if (o.height) p.mode = ResizeMode::kHeight, p.side = *o.height;
    if (!o.fit.empty()) {
        p.mode = ResizeMode::kFitInside;
        std::tie(p.fit_width, p.fit_height) = ParseBox(o.fit);
    }
    // For example, --percent 50 sets both the width and the height percent to 50 and leaves pixel
    // mode.
    if (o.percent) {
        // A percentage says itself whether it enlarges.
        p.pixel_mode = false;
        p.never_enlarge = false;
        p.width_percent = p.height_percent = *o.percent;
    }
    return ResizeEntry(p);
}

}  // namespace

// Takes one positional argument, the design path, and nothing else.
int ProjectNew(const std::vector<std::string>& args) {
    return Guarded([&] {
        std::string design;
        CLI::App app{"", "project new"};
        Configure(app);
        app.add_option("design", design)->required();
        Parse(app, args);
        CreateEmptyDesign(design);
        return int(kOk);
    });
}

int ProjectRemove(const std::vector<std::string>& args) {
    return Guarded([&] {
        std::string design;
        int number = 0;
        CLI::App app{"", "project remove"};
        Configure(app);
        app.add_option("design", design)->required();
        app.add_option("number", number)->required();
        Parse(app, args);
        // Only the lower bound is checked here; layers are numbered from 1 as the user sees them.
        if (number < 1) throw EditError{"layers are numbered from 1 (see lumetra project show)"};
        RemoveFromDesign(design, static_cast<size_t>(number));
        return int(kOk);
    });
}

int ProjectAdd(const std::vector<std::string>& args) {
    return Guarded([&] {
        AddOptions o;
        CLI::App app{"", "project add"};
        Configure(app);
        app.add_option("design", o.design)->required();
        app.add_option("kind", o.kind)->required();
        // Every kind's options, and which kinds take them.
        struct Known {
            CLI::Option* option;
            std::string kinds;
        };
        // Every kind's options are declared so CLI11 accepts them all, and each is paired with a
        // space-separated list of the kinds that take it.
        const std::vector<Known> known = {
            {app.add_option("--text", o.text), "text"},
            {app.add_option("--anchor", o.anchor), "text logo"},
            {app.add_option("--margin", o.margin), "text logo"},
            {app.add_option("--size", o.size), "text logo"},
            {app.add_option("--opacity", o.opacity), "text logo"},
            {app.add_option("--anchors", o.anchors), "text logo"},
            {app.add_option("--colour,--color", o.color), "text logo"},
            {app.add_option("--light", o.light), "text logo"},
            {app.add_option("--dark", o.dark), "text logo"},
            {app.add_option("--font", o.font), "text"},
            {app.add_flag("--shadow", o.shadow), "text"},
            {app.add_flag("--tile", o.tile), "text"},
            {app.add_option("--rotate", o.rotate), "text"},
            {app.add_option("--file", o.file), "logo"},
            {app.add_option("--long-side", o.long_side), "resize"},
            {app.add_option("--short-side", o.short_side), "resize"},
            {app.add_option("--fit", o.fit), "resize"},
            {app.add_option("--width", o.width), "resize"},
            {app.add_option("--height", o.height), "resize"},
            {app.add_option("--percent", o.percent), "resize"},
            {app.add_flag("--enlarge", o.enlarge), "resize"},
            {app.add_option("--pattern", o.pattern), "rename"},
            {app.add_option("--start", o.start), "rename"},
        };
        Parse(app, args);
        // Counted after parsing, under either spelling, since both names belong to one option.
        o.color_given = app.count("--colour") > 0;
        // The kind is checked before the options, so an unknown kind is reported first.
        if (o.kind != "text" && o.kind != "logo" && o.kind != "resize" && o.kind != "rename") {
            throw EditError{"the layer kind is text, logo, resize or rename, not \"" + o.kind + "\""};
        }
        for (const auto& k : known) {
            // Spaces on both sides keep matches whole: kind "logo" finds " logo " in " text logo
            // ".
            const std::string kinds = " " + k.kinds + " ";
            if (k.option->count() > 0 && kinds.find(" " + o.kind + " ") == std::string::npos) {
                throw EditError{k.option->get_name() + " is not an option of a " + o.kind + " layer"};
            }
        }
        ProjectEntry entry;
        if (o.kind == "text") {
            // Uses count rather than emptiness, so an empty --text still counts as given.
            if (app.count("--text") == 0) throw EditError{"a text layer needs --text"};
            entry = TextFrom(o);
        } else if (o.kind == "logo") {
            if (app.count("--file") == 0) throw EditError{"a logo layer needs --file"};
            entry = LogoFrom(o);
        } else if (o.kind == "resize") {
            // --fit counts by a non-empty value, so --fit "" counts as not given.
            const int modes = int(o.long_side.has_value()) + int(o.short_side.has_value()) + int(!o.fit.empty()) +
                              int(o.width.has_value()) + int(o.height.has_value()) + int(o.percent.has_value());
            entry = ResizeFrom(o, modes);
        } else {
            if (app.count("--pattern") == 0) throw EditError{"a rename layer needs --pattern"};
            // --start is 0 when not given.
            entry = RenameEntry(o.pattern, o.start);
        }
        // The value AddToDesign returns is printed on stdout.
        std::cout << AddToDesign(o.design, std::move(entry)) << '\n';
        return int(kOk);
    });
}


}  // namespace lumetra::cli
