// lumetra project: watermark templates (.wtl) from the command line — make one, add layers to it, take one
// out, and print what one holds, bottom layer first.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "cli/command.h"
#include "cli/project_edits.h"
#include "core/design/project_file.h"
#include "core/base/utf.h"

namespace lumetra::cli {
namespace {

namespace fs = std::filesystem;
using namespace lumetra::design;
using namespace lumetra::layers;

// Printed, followed by kExitStatusHelp, both by the help check in Project and by --help in Show.
constexpr const char* kUsageText =
    "Usage: lumetra project new DESIGN.wtl\n"
    "       lumetra project add DESIGN.wtl text --text TEXT [--anchor POS] [--margin P] [--size P]\n"
    "                          [--opacity PERCENT] [--colour RRGGBB|auto] [--font NAME] [--shadow] [--tile]\n"
    "                          [--rotate DEG] [--anchors LIST] [--light RRGGBB] [--dark RRGGBB]\n"
    "       lumetra project add DESIGN.wtl logo --file PICTURE [--anchor POS] [--margin P] [--size P]\n"
    "                          [--opacity PERCENT] [--colour auto] [--anchors LIST] [--light RRGGBB]\n"
    "                          [--dark RRGGBB]\n"
    "       lumetra project add DESIGN.wtl resize (--long-side N | --short-side N | --fit WxH | --width N\n"
    "                          | --height N | --percent P) [--enlarge]\n"
    "       lumetra project add DESIGN.wtl rename --pattern PATTERN [--start N]\n"
    "       lumetra project remove DESIGN.wtl N\n"
    "       lumetra project show [--program-folder DIR] [--] DESIGN.wtl\n\n"
    "Makes and changes watermark templates (.wtl) that the desktop program opens as it would have made them.\n\n"
    "  new     writes a design without layers (an existing file is never replaced)\n"
    "  add     puts a layer on top of the design's stack and prints its number\n"
    "  remove  takes out layer N (1 is the bottom layer, as show counts)\n"
    "  show    prints the layers, bottom layer first, with every setting the file holds;\n"
    "          --program-folder DIR also shows where stored Example, Texture and Pattern pictures resolve\n\n"
    "Text and logo layers stand at an anchor, with a margin and a size in percent of each photo's shorter\n"
    "side, so one design looks the same on portrait, landscape, panorama, small and large photos:\n"
    "  --anchor POS       top-left, top, top-right, left, centre, right, bottom-left, bottom or bottom-right\n"
    "                     (default bottom-right), or auto: on each photo the anchor whose area under the\n"
    "                     watermark holds the least detail (ties: bottom-right, bottom-left, top-right,\n"
    "                     top-left, then the others)\n"
    "  --anchors LIST     with --anchor auto, the anchors it may choose, comma-separated (default the four\n"
    "                     corners: top-left,top-right,bottom-left,bottom-right)\n"
    "  --margin P         from the anchored edges to the watermark (default 3)\n"
    "  --size P           text: the line height (default 5); logo: its longer side (default 20)\n"
    "  --opacity PERCENT  0 to 100 (default 100)\n"
    "  --colour RRGGBB    the text colour in hexadecimal (default FFFFFF, white), or auto: on each photo the\n"
    "                     light or the dark colour, whichever contrasts more with the area under the\n"
    "                     watermark (for a logo, auto tints a single-colour logo the same way)\n"
    "  --light RRGGBB     with --colour auto, the light colour (default FFFFFF)\n"
    "  --dark RRGGBB      with --colour auto, the dark colour (default 202020)\n"
    "  --font NAME        the font family (default Arial)\n"
    "  --shadow           a soft shadow under the text\n"
    "  --tile             the text repeated over the whole photo\n"
    "  --rotate DEG       turned clockwise by -360 to 360 degrees\n\n"
    "A resize keeps each photo's proportions and is applied before the other layers, so text and logos are\n"
    "drawn at the output size:\n"
    "  --long-side N, --short-side N  that side becomes N pixels\n"
    "  --fit WxH                      the largest size within W x H pixels\n"
    "  --width N, --height N          that side becomes N pixels, the other follows\n"
    "  --percent P                    P percent of the photo's size (1 to 999)\n"
    "  --enlarge                      also enlarge photos smaller than the target (by default they keep\n"
    "                                 their size)\n\n"
    "A rename names the outputs by PATTERN: * is the photo's own name, a run of # a counter that starts at\n"
    "--start N (default 0).\n\n"
    "A design holds at most one resize and one rename layer. A mistake leaves the file as it was.\n";

std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

// A string as text the terminal shows safely: quoted, control characters escaped. Backslashes stay as they
// are, since Windows paths are full of them.
std::string Quote(const std::string& s) {
    // Works byte by byte: bytes 0x80 and above are copied unchanged, so UTF-8 text reads as it is.
    // C0 controls other than \r, \n and \t, and DEL, become uppercase \x escapes; ESC becomes
    // \x1B.
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Color is 0x00BBGGRR; people read #RRGGBB.
std::string Color(Color c) {
    // The low byte is red, and the top byte is ignored. The value 0x00336699 prints as "#996633".
    const auto v = static_cast<uint32_t>(c);
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
    return buf;
}

// Describes an unanchored layer by its stored centre point. The gap is shown only when the layer
// is tiled.
std::string Placement(double x, double y, int32_t opacity, int32_t rotate, bool tile, int32_t gap) {
    std::string s = "centre (" + Num(x) + ", " + Num(y) + "), opacity " + std::to_string(opacity) + ", rotate " +
                    std::to_string(rotate) + "\u00B0";
    if (tile) s += ", tiled with gap " + std::to_string(gap);
    return s;
}

// size_is names what size_percent measures: "line height" for text, "longer side" for logos. A
// nonzero auto_anchors mask replaces the single anchor with the allowed anchors. They are listed
// in the order AnchorPreferenceOrder yields them, not in bit order.
std::string Anchored(const AnchoredPlacement& a, const char* size_is) {
    std::string where = std::string(AnchorName(a.anchor));
    if (a.auto_anchors) {
        where = "auto (the quietest of";
        for (const Anchor anchor : AnchorPreferenceOrder()) {
            if (a.auto_anchors & AnchorBit(anchor)) where += " " + std::string(AnchorName(anchor));
        }
        where += ")";
    }
    std::string s = "anchored " + where + ", margin " + Num(a.margin_percent) + " %, " + size_is + " " +
                    Num(a.size_percent) + " % of the shorter side";
    // The light and dark colours are shown only when the optional auto colour is set.
    if (a.auto_color) {
        s += ", colour auto (light " + Color(a.auto_color->light) + ", dark " + Color(a.auto_color->dark) + ")";
    }
    return s;
}

// kPanel, like any value not listed, falls through to "panel"; the Printer calls this only for
// modes other than kPanel.
std::string ResizeModeText(const ResizePanelState& p) {
    switch (p.mode) {
        case ResizeMode::kLongSide: return "long side " + std::to_string(p.side) + " px";
        case ResizeMode::kShortSide: return "short side " + std::to_string(p.side) + " px";
        case ResizeMode::kFitInside:
            return "fit inside " + std::to_string(p.fit_width) + " x " + std::to_string(p.fit_height) + " px";
        case ResizeMode::kWidth: return "width " + std::to_string(p.side) + " px";
        case ResizeMode::kHeight: return "height " + std::to_string(p.side) + " px";
        case ResizeMode::kPanel: break;
    }
    return "panel";
}

// Acts as the visitor for the entries' variant: one operator() per entry type, each writing a Head
// row and then indented Line rows. program_folder_ does not own its path; null means stored paths
// are shown without resolving them.
class Printer {
public:
    Printer(std::ostream& out, const fs::path* program_folder) : out_(out), program_folder_(program_folder) {}

    // The 0-based index is shown 1-based, the same numbering remove takes. resize(9) pads the kind
    // to a 9-column field; the kinds used here are at most 6 characters.
    void Head(size_t index, const char* kind, const std::string& summary) {
        std::string kind_col = kind;
        kind_col.resize(9, ' ');
        out_ << "  " << index + 1 << "  " << kind_col << summary << '\n';
    }
    // Fourteen spaces is 2 + one index digit + 2 + the 9-column kind, so detail lines sit under
    // the summary while the index has one digit.
    void Line(const std::string& s) { out_ << "              " << s << '\n'; }

    // An empty stored path shows as "(none)". With a program folder, the resolved path is appended
    // only when its text differs from the stored one.
    std::string Stored(const std::string& stored, std::string_view folder, int levels_up,
                       std::string_view local_folder = {}) const {
        std::string s = stored.empty() ? "(none)" : Quote(stored);
        if (program_folder_) {
            const fs::path resolved = ResolveStoredPath(stored, folder, levels_up, *program_folder_, local_folder);
            if (resolved.string() != stored) s += " -> " + Quote(resolved.string());
        }
        return s;
    }

    void operator()(size_t i, const ProjectTextEntry& e) {
        const auto& r = e.record;
        // The text's lines are joined with " / ", each one quoted; no lines gives "(no text)".
        const auto lines = SplitProjectText(e.text);
        std::string summary;
        for (size_t k = 0; k < lines.size(); ++k) summary += (k ? " / " : "") + Quote(lines[k]);
        Head(i, "text", lines.empty() ? "(no text)" : summary);
        // An anchored text takes its size from the photo, so the record's pixel sizes are not shown.
        std::string font = "font " + Quote(e.Fontname) + " (list position " + std::to_string(r.FontIndex) + "), " +
                           (e.anchored ? std::string()
                                       : (r.FontWidth ? std::to_string(r.FontWidth) + " x " : std::string()) +
                                             std::to_string(r.FontHeight) + " px" + (r.FontLock ? " locked" : "") +
                                             ", line pitch " + std::to_string(r.line_number) + ", ") +
                           "colour " + Color(r.FontColor);
        for (auto [on, name] : {std::pair{r.isBold, "bold"}, {r.isItalic, "italic"}, {r.isUnderline, "underline"},
                                {r.is90, "vertical"}}) {
            if (on) font += std::string(", ") + name;
        }
        // Any alignment other than centre or right is shown as left.
        const layers::TextAlignment align = layers::AlignmentOf(r);
        font += std::string(", align ") + (align == layers::TextAlignment::kCenter  ? "centre"
                                           : align == layers::TextAlignment::kRight ? "right"
                                                                                    : "left");
        Line(font);
        // An anchored layer that tiles shows just ", tiled", without the tile gap that Placement
        // prints.
        if (e.anchored) {
            Line(Anchored(*e.anchored, "line height") + ", opacity " + std::to_string(r.opacity) + ", rotate " +
                 std::to_string(r.rotate) + "\u00B0" + (r.isTile ? ", tiled" : ""));
        } else {
            Line(Placement(r.X, r.Y, r.opacity, r.rotate, r.isTile, r.tile_space));
        }
        // Autosize ratios are shown only for unanchored layers, matching the pixel sizes left out
        // above.
        if (r.autosize && !e.anchored) Line("autosize: width ratio " + Num(r.text_ratio_x) + ", height ratio " + Num(r.text_ratio_y));
        if (r.isShadow) {
            Line("shadow " + Color(r.ShadowColor) + ", offset " + std::to_string(r.ShadowDic) + ", softness " +
                 std::to_string(r.ShadowSoft));
        }
        if (r.BackOpen) Line("background boxes " + Color(r.BackColor));
        // The preview scale appears only when it differs from exactly 1.0.
        if (e.scale != 1.0) Line("preview scale " + Num(e.scale));
    }

    void operator()(size_t i, const ProjectImageEntry& e) {
        const auto& r = e.record;
        // The stored logo path is resolved with the "Example" folder and 2 levels up when a
        // program folder was given.
        Head(i, "image", Stored(e.Path, "Example", 2));
        if (e.anchored) {
            Line(Anchored(*e.anchored, "longer side") + ", opacity " + std::to_string(r.opacity) + ", rotate " +
                 std::to_string(r.rotate) + "\u00B0" + (r.isTile ? ", tiled" : ""));
        } else {
            Line("size " + std::to_string(r.width_scale) + " % x " + std::to_string(r.height_scale) + " %" +
                 (r.Lock ? " (locked)" : "") + ", " + Placement(r.X, r.Y, r.opacity, r.rotate, r.isTile, r.tile_space));
        }
        if (r.autosize && !e.anchored) Line("autosize: width ratio " + Num(r.Image_ratio_x) + ", height ratio " + Num(r.Image_ratio_y));
        if (r.isshadow) {
            Line("shadow " + Color(r.shadowColor) + ", offset " + std::to_string(r.shadowDis) + ", softness " +
                 std::to_string(r.shadowSoft));
        }
        if (r.isColor) Line("colour key " + Color(r.ColorValue) + ", tolerance " + std::to_string(r.ColorSub));
        if (e.scale != 1.0) Line("preview scale " + Num(e.scale));
    }

    // The summary names only the parts that are switched on, in the order texture, pattern, outer
    // lines. The three detail lines below are printed whether each part is on or not.
    void operator()(size_t i, const ProjectFrameEntry& e) {
        const auto& r = e.record;
        std::string parts;
        for (auto [on, name] : {std::pair{r.Texture, "texture"}, {r.Frame, "pattern"}, {r.Outline, "outer lines"}}) {
            if (on) parts += std::string(parts.empty() ? "" : ", ") + name;
        }
        Head(i, "frame", parts.empty() ? "(all parts off)" : parts);
        static const char* kShapes[] = {"rectangle", "ellipse", "diamond"};
        // The range check keeps the index inside kShapes; any other value is printed as its
        // number.
        const bool known_shape = r.Texture_line_Type >= 0 && r.Texture_line_Type <= 2;
        std::string texture = "texture " + Stored(e.Texture_Path, "Texture", 1) + ", opacity " +
                              std::to_string(r.Texture_Opacity) + ", " +
                              (known_shape ? kShapes[r.Texture_line_Type]
                                           : "shape " + std::to_string(r.Texture_line_Type)) +
                              " inset " + std::to_string(r.Texture_line_Size);
        if (r.Texture_line) {
            texture += ", inner line " + std::to_string(r.Texture_Line_Width) + " px " + Color(r.Texture_line_color);
        }
        Line(texture);
        // Unlike the other stored paths, the pattern also passes a local folder to the resolver.
        Line("pattern " + Stored(e.Frame_Path, kStoredPatternFolder, 1, kPatternFolder) + ", opacity " + std::to_string(r.Frame_Opacity) +
             " %, photo offset (" + std::to_string(r.X) + ", " + std::to_string(r.Y) + ") on " +
             Color(r.Frame_Color) + ", quality " + (r.Frame_High ? "high" : "low"));
        Line("outer lines " + std::to_string(r.Outline_width) + " px, margin " + std::to_string(r.Outline_Frame_width) +
             " on " + Color(r.OutlineColor) + ", colours " + Color(r.Outline_Color1) + " " +
             Color(r.Outline_Color2) + " " + Color(r.Outline_Color3));
        if (e.relative_size_percent) {
            Line("every border and line width " + Num(*e.relative_size_percent) + " % of the shorter side");
        }
    }

    // Mode_Bfb picks which of the two stored crop rectangles is the summary; the other is still
    // printed, marked as not used.
    void operator()(size_t i, const ProjectCropEntry& e) {
        const auto& r = e.record;
        const std::string pct = "left " + Num(r.rect_x) + " %, top " + Num(r.rect_y) + " %, right " + Num(r.rect_x1) +
                                " %, bottom " + Num(r.rect_y1) + " %";
        const std::string px = "left " + std::to_string(r.trim_x_old) + ", top " + std::to_string(r.trim_y_old) +
                               ", right " + std::to_string(r.trim_x1_old) + ", bottom " +
                               std::to_string(r.trim_y1_old) + " px";
        Head(i, "crop", r.Mode_Bfb ? pct : px);
        Line(std::string(r.Mode_Bfb ? "pixels (not used): " + px : "percent (not used): " + pct) +
             (r.lock ? "; proportion locked" : ""));
    }

    // There are four cases: a panel with a concrete mode; a panel left in panel mode; no panel
    // with width and height both -1 (percentage mode without stored percentages); and otherwise
    // the record's pixel size. The filter index 0 to 2 is named, and any other value is shown as a
    // number.
    void operator()(size_t i, const ProjectResizeEntry& e) {
        const auto& r = e.record;
        static const char* kFilters[] = {"Smooth", "Sharpen", "Sawtooth"};
        const std::string filter = r.smooth >= 0 && r.smooth <= 2 ? kFilters[r.smooth] : std::to_string(r.smooth);
        if (e.panel && e.panel->mode != ResizeMode::kPanel) {
            const auto& p = *e.panel;
            Head(i, "resize", ResizeModeText(p));
            Line(std::string(p.never_enlarge ? "never enlarges" : "enlarges smaller photos") +
                 (p.resize_first ? ", before the other layers" : ", where it stands") + "; filter " + Quote(p.filter));
        } else if (e.panel) {
            const auto& p = *e.panel;
            // In pixel mode an empty width or height field shows "(empty)".
            const auto field = [](const std::optional<int32_t>& v) { return v ? std::to_string(*v) : "(empty)"; };
            Head(i, "resize",
                 p.pixel_mode ? field(p.pic_width) + " x " + field(p.pic_height) + " px"
                              : std::to_string(p.width_percent) + " % x " + std::to_string(p.height_percent) + " %");
            Line("panel filter " + Quote(p.filter) + "; record " + std::to_string(r.width) + " x " +
                 std::to_string(r.height) + ", filter " + filter + (r.lock ? ", proportion locked" : ""));
            // The enlarge and ordering line appears only when at least one of the two flags is
            // set.
            if (p.never_enlarge || p.resize_first) {
                Line(std::string(p.never_enlarge ? "never enlarges" : "enlarges smaller photos") +
                     (p.resize_first ? ", before the other layers" : ", where it stands"));
            }
        } else if (r.width == -1 && r.height == -1) {
            Head(i, "resize", "percentage mode, percentages not stored (100 %)");
            Line("filter " + filter + (r.lock ? ", proportion locked" : ""));
        } else {
            Head(i, "resize", std::to_string(r.width) + " x " + std::to_string(r.height) + " px");
            Line("filter " + filter + (r.lock ? ", proportion locked" : ""));
        }
    }

    void operator()(size_t i, const ProjectNameEntry& e) {
        const auto& r = e.record;
        static const char* kCases[] = {"No Change",          "File name to Capital",  "File name to Lowercase",
                                       "Extension to Capital", "Extension to Lowercase", "All to Capital",
                                       "All to Lowercase"};
        Head(i, "rename", "name " + Quote(e.name) + ", extension " + Quote(e.ext));
        // Letters are used only when by_abc is set and by_123 is not; with both or neither set the
        // counter shows as digits. begin_abc is a single UTF-16 code unit converted for display.
        std::string counter = r.by_abc && !r.by_123
                                  ? "letters from " + Quote(Utf16ToUtf8(std::u16string(1, r.begin_abc)))
                                  : "digits from " + std::to_string(r.begin_point);
        counter += ", step " + std::to_string(r.skip) + ", case " +
                   (r.option >= 0 && r.option <= 6 ? std::string(kCases[r.option]) : std::to_string(r.option));
        Line("counter " + counter);
    }

private:
    std::ostream& out_;
    const fs::path* program_folder_;
};

// Exactly one file is accepted. A lone "-" is taken as a file, and after "--" so is any name
// starting with "-".
int Show(const std::vector<std::string>& args) {
    std::string file;
    std::optional<fs::path> program_folder;
    bool operands_only = false;  // after "--" a name that starts with "-" is a file
    for (size_t i = 0; i < args.size(); ++i) {
        const bool option = !operands_only && args[i].size() > 1 && args[i][0] == '-';
        if (!operands_only && args[i] == "--") {
            operands_only = true;
        } else if (option && (args[i] == "--help" || args[i] == "-h")) {
            std::cout << kUsageText << kExitStatusHelp;
            return kOk;
        } else if (option && args[i] == "--program-folder") {
            if (i + 1 >= args.size()) return ReportUsageError("project", "--program-folder needs a value");
            // The value is taken from the next argument even if it starts with "-", and ++i keeps
            // it from being parsed again.
            program_folder = args[++i];
        } else if (option) {
            return ReportUsageError("project", "unknown option " + args[i]);
        } else if (file.empty()) {
            file = args[i];
        } else {
            return ReportUsageError("project", "one file at a time");
        }
    }
    if (file.empty()) return ReportUsageError("project", "no file given");
    const ProjectData project = ReadProjectFile(file);
    std::ostringstream out;
    const size_t n = project.entries.size();
    // Three entries give "D.wtl: watermark template, 3 layers (bottom first)"; none gives "0
    // layers" with no ordering note.
    out << file << ": watermark template, " << n << (n == 1 ? " layer" : " layers")
        << (n ? " (bottom first)" : "") << (project.has_extension_block ? ", with Lumetra extensions" : "") << '\n';
    // The pointer aims into the optional, which lives until Show returns, outlasting the printer.
    Printer printer(out, program_folder ? &*program_folder : nullptr);
    for (size_t i = 0; i < n; ++i) {
        // std::visit calls the Printer overload for the entry's alternative, passing i so the
        // numbers match remove.
        std::visit([&](const auto& e) { printer(i, e); }, project.entries[i]);
    }
    std::cout << out.str();
    // Warnings go to stderr after the report is on stdout; the result is kOk either way.
    for (const auto& w : ProjectWarnings(project)) std::cerr << "warning: " << w << '\n';
    return kOk;
}

int Project(const std::vector<std::string>& args) {
    if (args.empty()) return ReportUsageError("project", "no action given (new, add, remove or show)");
    // rest is everything after the action and is what each action handler receives.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // --help anywhere before "--" asks for help, whatever else the line holds.
    const auto options_end = std::find(rest.begin(), rest.end(), "--");
    const bool help = args[0] == "--help" || args[0] == "-h" ||
                      std::find(rest.begin(), options_end, "--help") != options_end ||
                      std::find(rest.begin(), options_end, "-h") != options_end;
    if (help) {
        std::cout << kUsageText << kExitStatusHelp;
        return kOk;
    }
    if (args[0] == "show") return Show(rest);
    if (args[0] == "new") return ProjectNew(rest);
    if (args[0] == "add") return ProjectAdd(rest);
    if (args[0] == "remove") return ProjectRemove(rest);
    return ReportUsageError("project", "unknown action '" + args[0] + "'");
}

}  // namespace

LUMETRA_COMMAND("project", "make, change and show watermark templates (.wtl)", Project);

}  // namespace lumetra::cli
