// What typed text makes of the text and crop panels' fields: every entry ends within the field's limits, and
// what a field shows afterwards reads back as the same value without a message.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/editor/text_panel_fields.h"
#include "core/editor/crop_panel.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

void CheckEntry(lumetra::editor::FieldEntry (*rule)(std::string_view), std::string_view typed, int lo, int hi) {
    const auto e = rule(typed);
    Check(e.value >= lo && e.value <= hi);
    const auto again = rule(e.shown);
    Check(!again.refused && again.value == e.value && again.shown == e.shown);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lumetra;
    if (size < 2) return 0;
    const uint8_t flags = data[0];
    const std::string_view typed(reinterpret_cast<const char*>(data + 1), size - 1);

    CheckEntry(editor::SizeListEntry, typed, 0, 1000);
    CheckEntry(editor::CharWidthEntry, typed, 0, 1000);
    CheckEntry(editor::CellHeightEntry, typed, 0, 2000);
    CheckEntry(editor::RowSpacingEntry, typed, 0, 10000);
    CheckEntry(editor::ShadowDistanceEntry, typed, -256, 256);
    CheckEntry(editor::ShadowSoftnessEntry, typed, 0, 5);
    const auto p = editor::PositionFieldEntry(typed);
    Check(p.fraction >= -0.5 && p.fraction <= 1.5);
    const auto p2 = editor::PositionFieldEntry(p.shown);
    Check(!p2.refused && p2.shown == p.shown);

    // One edge of the crop, with or without the lock, on a canvas of a size the input picks.
    const bool lock = flags & 1;
    const auto edge = editor::CropEdge((flags >> 1) & 3);
    const int Wc = 1 + ((flags >> 3) & 7) * 97, Hc = 1 + ((flags >> 6) & 3) * 131;
    editor::CropPercent crop;
    editor::EditCropPercent(crop, edge, typed, lock, Wc, Hc);
    for (double v : {crop.left, crop.top, crop.right, crop.bottom}) Check(std::isfinite(v) && v >= 0 && v <= 100);
    Check(crop.left <= crop.right && crop.top <= crop.bottom);
    editor::CropPixels px{10, 10, 100, 100};
    editor::EditCropPixels(px, edge, typed, lock, Wc, Hc);
    for (int v : {px.left, px.top, px.right, px.bottom}) Check(v >= 0 && v <= 10000);
    Check(px.left <= px.right && px.top <= px.bottom);
    return 0;
}
