#pragma once
// What a layer's Draw may read of the renderer and the editor around it. The renderer fills one of these per
// composition; the command line and tests fill their own. Nothing here is global: a batch worker passes its
// own context, font library and photo facts, so workers never share state.

#include <ctime>
#include <functional>

#include "core/layers/date_formats.h"
#include "core/layers/photo_facts.h"
#include "core/layers/picture_reader.h"
#include "core/layers/resize_panel_state.h"

namespace lumetra::text {
class FontLibrary;
}

namespace lumetra::layers {

// The editor's text panel as the text layer sees it. The editor passes its own implementation; outside the
// editor there is none.
class TextPanelLink {
public:
    virtual ~TextPanelLink() = default;
    // TextBoxWidth / TextBoxHeight: the size of the text picture just drawn, which the panel's position
    // buttons and auto-resize box read.
    virtual void SetTextBoxSize(int width, int height) = 0;
    // Runs the active position button again so that a preset position follows the new text size. It may
    // rewrite X and Y of the text layer selected in the editor. Does nothing when no preset is active.
    virtual void ReapplyTextPositionPreset() = 0;
};

// The editor's image panel as the image layer sees it.
class ImagePanelLink {
public:
    virtual ~ImagePanelLink() = default;
    // ImageBoxWidth / ImageBoxHeight: the size of the logo as drawn, read by the panel's position buttons.
    virtual void SetImageBoxSize(int width, int height) = 0;
    // Runs the active position button again; it may rewrite X and Y of the image layer selected in the
    // editor. Does nothing when no preset is active.
    virtual void ReapplyImagePositionPreset() = 0;
};

struct RenderContext {
    // Preview width ÷ full width and preview height ÷ full height; 1.0 at output size.
    double PreviewScaleX = 1.0;
    double PreviewScaleY = 1.0;
    // A batch run is composing at output size; preview-pixel lengths are then divided by each layer's scale.
    bool BatchRunning = false;
    // The pointer is held on the canvas: layers take their quick path.
    bool PointerDown = false;

    // The photo being drawn; placeholders of a context without one expand to empty values.
    const PhotoFacts* photo = nullptr;
    // The editor's text panel, or null outside the editor.
    TextPanelLink* text_panel = nullptr;
    // The editor's resize panel, read by resize layers at every draw; null outside the editor, where a resize
    // layer uses the panel state saved with it.
    const ResizePanelState* resize_panel = nullptr;
    // The editor's image panel, or null outside the editor.
    ImagePanelLink* image_panel = nullptr;
    // Reads the frame layer's texture and pattern files; the files on disk when null.
    const PictureReader* pictures = nullptr;
    // Fonts for text layers; a text layer cannot draw without one.
    text::FontLibrary* fonts = nullptr;
    // Date formatting for the current-time placeholder.
    DateFormats date_formats = DateFormats::Application();
    // Local time for the current-time placeholder, asked once per occurrence; the system clock when empty.
    std::function<std::tm()> now;
};

}  // namespace lumetra::layers
