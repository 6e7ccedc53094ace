/*
 * Turns the finished text of the text panel's number fields into the value to store, the text to
 * show and a refused flag. Each entry is parsed, replaced by a fixed fallback when it is not a
 * number, and clamped to its FieldRange. The shown text is made from the stored value, so it
 * always reads back the same. The file also computes the auto-size ratios and picks a readable
 * background for the typing sample.
 */
#include "core/editor/text_panel_fields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

#include "core/editor/field_text.h"
#include "core/imaging/area_measure.h"
#include "core/imaging/rounding.h"

namespace lumetra::editor {

namespace {

FieldEntry Whole(std::string_view text, int refused_value, bool message, FieldRange range) {
    const std::optional<int> v = ParseWholeEntry(text);
    FieldEntry e;
    // The flag is set only for fields that have a message; the others take their fallback
    // silently.
    e.refused = !v && message;
    e.value = std::clamp(v.value_or(refused_value), range.minimum, range.maximum);
    e.shown = std::to_string(e.value);
    return e;
}

FieldEntry Rounded(std::string_view text, int refused_value, FieldRange range) {
    const std::optional<double> v = ParseNumberEntry(text, std::chars_format::fixed);
    FieldEntry e;
    // Clamping to ±1e9 before rounding keeps the value within int range. Example: "3.7" becomes 4,
    // and 300 in the shadow distance field becomes 256.
    e.value = v ? int(std::clamp<double>(double(Round(std::clamp(*v, -1e9, 1e9))), range.minimum, range.maximum))
                : refused_value;
    e.shown = std::to_string(e.value);
    return e;
}

}  // namespace

FieldEntry SizeListEntry(std::string_view text) { return Whole(text, 18, false, kTextSizeRange); }
FieldEntry CharWidthEntry(std::string_view text) { return Whole(text, 35, true, kCharWidthRange); }
FieldEntry CellHeightEntry(std::string_view text) { return Whole(text, 35, true, kCellHeightRange); }
FieldEntry RowSpacingEntry(std::string_view text) { return Whole(text, 35, true, kRowSpacingRange); }
FieldEntry ShadowDistanceEntry(std::string_view text) { return Rounded(text, 2, kTextShadowDistanceRange); }
FieldEntry ShadowSoftnessEntry(std::string_view text) { return Rounded(text, 0, kTextShadowSoftnessRange); }

PositionEntry PositionFieldEntry(std::string_view text) {
    std::optional<double> v = ParseNumberEntry(text, std::chars_format::fixed);
    // An entry that reads −10000 is handled as if it were not a number.
    if (v && *v == -10000) v.reset();
    if (!v) return {0.9, "90", true};
    const FieldRange r = kTextPositionRange;
    if (*v < r.minimum) return {r.minimum / 100.0, std::to_string(r.minimum), false};
    if (*v > r.maximum) return {r.maximum / 100.0, std::to_string(r.maximum), false};
    // An in-range entry is shown through PositionFieldText, so "12.50" is shown again as "12.5".
    return {*v / 100, PositionFieldText(*v / 100), false};
}

std::string PositionFieldText(double fraction) {
    char buf[64];
    // Example: 0.125 prints as "12.500000", and stripping the trailing zeros leaves "12.5". A tiny
    // negative value prints as "-0.000000", which becomes "-0" and then "0".
    std::snprintf(buf, sizeof buf, "%.6f", fraction * 100);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

std::optional<AutoSizeRatios> AutoSizeRatiosOf(int drawn_width, int drawn_height, int picture_width) {
    if (drawn_width <= 0 || picture_width <= 0) return std::nullopt;
    // Example: a drawing 300 × 60 on a picture 1200 wide gives x = 0.25 and y = 0.2.
    return AutoSizeRatios{double(drawn_width) / picture_width, double(drawn_height) / drawn_width};
}


Color ReadableSampleBackground(Color text, Color back) {
    const auto luminance = [](Color c) {
        const auto v = static_cast<uint32_t>(c);
        return RelativeLuminance(Bgr{uint8_t((v >> 16) & 0xFF), uint8_t((v >> 8) & 0xFF), uint8_t(v & 0xFF)});
    };
    const double ink = luminance(text);
    // The layer's own background is kept whenever its contrast with the text is at least 2.
    if (ContrastRatio(ink, luminance(back)) >= 2.0) return back;
    constexpr Color kNearBlack = 0x00202020, kWhite = 0x00FFFFFF;
    // Otherwise the box takes the one of the two fixed colours that contrasts more with the text;
    // a tie goes to white.
    return ContrastRatio(ink, luminance(kNearBlack)) > ContrastRatio(ink, luminance(kWhite)) ? kNearBlack : kWhite;
}

}  // namespace lumetra::editor
