#pragma once
// Glyphs of the editor's tool buttons (photo steps and turns, the layer list's commands), drawn in the
// button text colour at the size shown, so they are sharp at any scale and follow a light or dark palette.

#include <QPainter>

namespace lumetra::app::editor_glyphs {

void Left(QPainter& p, const QRectF& r, const QColor& c);
void Right(QPainter& p, const QRectF& r, const QColor& c);
void Up(QPainter& p, const QRectF& r, const QColor& c);
void Down(QPainter& p, const QRectF& r, const QColor& c);
void RotateLeft(QPainter& p, const QRectF& r, const QColor& c);   // a three-quarter turn, counterclockwise
void RotateRight(QPainter& p, const QRectF& r, const QColor& c);  // clockwise
void FlipVertical(QPainter& p, const QRectF& r, const QColor& c);    // two triangles mirrored over a line
void FlipHorizontal(QPainter& p, const QRectF& r, const QColor& c);
void FullScreen(QPainter& p, const QRectF& r, const QColor& c);  // four corners
void AddText(QPainter& p, const QRectF& r, const QColor& c);     // a T with a plus
void AddImage(QPainter& p, const QRectF& r, const QColor& c);    // a picture with a plus
void Delete(QPainter& p, const QRectF& r, const QColor& c);      // a bin
void Save(QPainter& p, const QRectF& r, const QColor& c);        // an arrow down into a tray
void Open(QPainter& p, const QRectF& r, const QColor& c);        // a folder

}  // namespace lumetra::app::editor_glyphs
