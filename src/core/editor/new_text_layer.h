#pragma once
// The layer the editor's "Add New Text Layer" button adds: the line "New Text Layer" in the text panel's
// face, size, line pitch, colour and size lock, everything else at its plain default, placed at a random
// spot of the upper left part of the picture.

#include <memory>
#include <random>

#include "core/layers/text_layer.h"

namespace lumetra::editor {

// `panel` is the text panel's current settings (its face, sizes, pitch, colour and lock are taken), or
// null for the defaults (Arial, 28 × 56, pitch 30, black). rx in 0 … 59 and ry in 0 … 69 place the
// centre at ((rx + 1) %, (ry + 1) %); values outside are brought into those ranges.
std::unique_ptr<layers::TextLayer> NewTextLayer(const layers::TextLayer* panel, int rx, int ry);

// A random rx, ry for NewTextLayer, each equally likely within its range.
struct NewTextSpot {
    int rx = 0;
    int ry = 0;
};
NewTextSpot RandomNewTextSpot(std::mt19937& random);

}  // namespace lumetra::editor
