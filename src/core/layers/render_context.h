#pragma once
// What a layer's Draw may read of the renderer and the editor around it. The renderer fills one of these per
// composition; the command line and tests fill their own. Nothing here is global: a batch worker passes its
// own context, font library and photo facts, so workers never share state.

#include <ctime>
#include <functional>

#include "core/layers/date_formats.h"
#include "core/layers/photo_facts.h"
#include "core/layers/picture_reader.h"

namespace lumetra::text {
class FontLibrary;
}

namespace lumetra::layers {

class PictureCache;

struct RenderContext {
    // Composing for output (a batch run, a full-size preview) rather than for the editor's canvas: preview-pixel
    // lengths are divided by each layer's remembered scale, and the crop layer cuts the picture instead of
    // leaving the editor to draw its frame.
    bool BatchRunning = false;
    // The pointer is held on the canvas: layers take their quick path.
    bool PointerDown = false;

    // The photo being drawn; placeholders of a context without one expand to empty values.
    const PhotoFacts* photo = nullptr;
    // Reads the frame layer's texture and pattern files; the files on disk when null.
    const PictureReader* pictures = nullptr;
    // Keeps textures and patterns decoded between compositions; without one they are read at every draw.
    PictureCache* picture_cache = nullptr;
    // Fonts for text layers; a text layer cannot draw without one.
    text::FontLibrary* fonts = nullptr;
    // Date formatting for the current-time placeholder.
    DateFormats date_formats = DateFormats::Application();
    // Local time for the current-time placeholder, asked once per occurrence; the system clock when empty.
    std::function<std::tm()> now;
};

}  // namespace lumetra::layers
