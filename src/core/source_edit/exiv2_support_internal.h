#pragma once
// Exiv2 0.27 for the source tools: its headers still use std::auto_ptr, which C++20 marks deprecated, and
// its exceptions are turned into the engine's Error here.

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace lumetra::source_edit {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
using ExivImage = std::unique_ptr<Exiv2::Image>;
#pragma GCC diagnostic pop

// The image parsed from memory with its metadata read. Throws Error when Exiv2 cannot read it.
ExivImage OpenExiv(std::span<const uint8_t> bytes);

// The image's whole file after writeMetadata (it lives in memory).
std::vector<uint8_t> ExivBytes(Exiv2::Image& image);

// Exiv2 prints warnings about odd tags to stderr; the tools report problems themselves.
void QuietExiv2();

}  // namespace lumetra::source_edit
