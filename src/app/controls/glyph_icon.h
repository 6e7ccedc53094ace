#pragma once
// Icons drawn from the program's glyphs at the size and scale they are shown at, so they are sharp on any
// screen, and in the palette's button text colour at that moment, so they follow a light or dark theme.

#include <QIcon>

#include "app/controls/button_pictures.h"

namespace lumetra::app {

QIcon GlyphIcon(GlyphPainter glyph);

}  // namespace lumetra::app
