#pragma once
// The four-frame picture strips of the program's buttons, drawn from the system palette so that the buttons
// follow the light or dark desktop theme: frame 0 normal, 1 hover, 2 pressed (or toggled on), 3 disabled.

#include <QImage>
#include <QPalette>
#include <QPen>
#include <QRectF>
#include <QSize>

#include <functional>

class QPainter;

namespace lumetra::app {

// Draws a button's glyph into `rect` with `color`; empty for a button without a glyph.
using GlyphPainter = std::function<void(QPainter&, const QRectF& rect, const QColor& color)>;

// A strip of four frames of `size` (logical pixels) at `device_ratio`, one frame beside the other.
QImage MakeButtonStrip(QSize size, qreal device_ratio, const QPalette& palette, const GlyphPainter& glyph = {},
                       bool flat = false);

// Glyphs of the main window's and the dialogs' buttons.
namespace glyphs {
// The pen every glyph draws with: round ends, as thick as suits the box.
QPen Stroke(const QRectF& r, const QColor& c);
void Update(QPainter& p, const QRectF& r, const QColor& c);   // two circling arrows
void Options(QPainter& p, const QRectF& r, const QColor& c);  // a cog wheel
void Help(QPainter& p, const QRectF& r, const QColor& c);     // a question mark in a ring
void Menu(QPainter& p, const QRectF& r, const QColor& c);     // three bars
void Info(QPainter& p, const QRectF& r, const QColor& c);     // "i" in a ring
void Plus(QPainter& p, const QRectF& r, const QColor& c);
void Folder(QPainter& p, const QRectF& r, const QColor& c);
void Cross(QPainter& p, const QRectF& r, const QColor& c);
void Arrow(QPainter& p, const QRectF& r, const QColor& c);    // pointing right
}  // namespace glyphs

}  // namespace lumetra::app
