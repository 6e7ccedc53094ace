#pragma once
// Logos that exist only in memory (the built-in logo, an inverted logo) are written beside a design when it
// is exported, so the design opens elsewhere with the same look.

#include <filesystem>
#include <vector>

#include "core/layers/image_layer.h"
#include "core/layers/layer_list.h"

namespace lumetra::design {

// An image layer's logo lives only in memory when it has pictures but its Path is empty or names no file.
bool LogoOnlyInMemory(const layers::ImageLayer& layer);

// The logo's colours as they were before they were flattened onto white, for a file that reads back to the
// same picture: c = (flat − 255 + a) · 255 / a where a > 0, white where a = 0.
codecs::DecodedImage UnflattenedLogo(const Bitmap& flat, const Bitmap& opacity);

// Writes every in-memory logo of `stack` as a PNG with alpha beside `design_path` ("<design name> logo
// N.png", the first N whose file does not exist yet, so no file is replaced) and points the layer's Path at
// it. Returns the files written. Throws lumetra::Error when a file cannot be written; layers handled before
// keep their new Path.
std::vector<std::filesystem::path> SaveMemoryLogos(layers::LayerList& stack,
                                                   const std::filesystem::path& design_path);

}  // namespace lumetra::design
