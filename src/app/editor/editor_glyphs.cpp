/*
 * Paints the editor's tool-button glyphs with a QPainter into a given box and colour, every size a
 * fraction of the box's width or height. The public functions either pass an angle or a flag to a
 * private helper (a rotated arrow, a three-quarter turn, a pair of mirrored triangles) or draw
 * their strokes directly, taking the pen from glyphs::Stroke. Drawing code saves and restores the
 * painter, apart from SmallPlus, which draws with its caller's pen inside the caller's save, and
 * Open, which hands the whole job to glyphs::Folder.
 */
#include "app/editor/editor_glyphs.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "app/controls/button_pictures.h"

namespace lumetra::app::editor_glyphs {

namespace {

using glyphs::Stroke;

// The right-pointing arrow turned by `degrees` about the box's centre.
void TurnedArrow(QPainter& p, const QRectF& r, const QColor& c, qreal degrees) {
    // Translating to the centre, rotating and translating back turns the drawing about the box's
    // centre rather than the painter's origin, so the arrow stays inside the box at every angle.
    p.save();
    p.translate(r.center());
    p.rotate(degrees);
    p.translate(-r.center());
    glyphs::Arrow(p, r, c);
    p.restore();
}

// A three-quarter circle with an arrowhead at its end; `clockwise` picks the direction.
void Turn(QPainter& p, const QRectF& r, const QColor& c, bool clockwise) {
    p.save();
    p.setPen(Stroke(r, c));
    p.setBrush(Qt::NoBrush);
    // The ring is inset 18% on each side, leaving room for the arrowhead; in a 20-pixel box it is
    // 12.8 pixels across.
    const QRectF ring = r.adjusted(r.width() * 0.18, r.height() * 0.18, -r.width() * 0.18, -r.height() * 0.18);
    // Qt's angles run counterclockwise from three o'clock; the gap is at the top right (clockwise) or left.
    const qreal start = clockwise ? 60 : 120, span = clockwise ? -300 : 300;
    QPainterPath arc;
    arc.arcMoveTo(ring, start);
    // Clockwise, the arc starts at 60° and runs -300° to -240°, the same point as 120°;
    // counterclockwise it runs from 120° to 420°, the same point as 60°.
    arc.arcTo(ring, start, span);
    p.drawPath(arc);
    // The head at the arc's end, pointing along the turn.
    const qreal end = (start + span) * M_PI / 180.0;
    // Qt's arc angles grow counterclockwise while screen y grows downward, hence the minus on the
    // sine.
    const QPointF tip(ring.center().x() + ring.width() / 2 * std::cos(end), ring.center().y() - ring.height() / 2 * std::sin(end));
    const qreal k = r.width() * 0.2;
    const qreal along = clockwise ? end - M_PI / 2 : end + M_PI / 2;  // the direction of travel at the end
    // back points against the direction of travel and side across it at 80% of its length, so the
    // two strokes from the tip form the head.
    const QPointF back(-std::cos(along) * k, std::sin(along) * k);
    const QPointF side(std::sin(along) * k * 0.8, std::cos(along) * k * 0.8);
    p.drawLine(tip, tip + back + side);
    p.drawLine(tip, tip + back - side);
    p.restore();
}

void Flip(QPainter& p, const QRectF& r, const QColor& c, bool vertical) {
    p.save();
    // The vertical glyph is the horizontal one turned a quarter about the centre.
    if (vertical) {
        p.translate(r.center());
        p.rotate(90);
        p.translate(-r.center());
    }
    QPen pen = Stroke(r, c);
    p.setPen(pen);
    const qreal mx = r.center().x(), top = r.top() + r.height() * 0.2, bottom = r.bottom() - r.height() * 0.2;
    // The left triangle is filled and the right one only outlined, so the pair reads as a shape
    // and its mirror.
    p.setBrush(c);
    p.drawPolygon(QPolygonF({QPointF(mx - r.width() * 0.12, top), QPointF(mx - r.width() * 0.12, bottom),
                             QPointF(r.left() + r.width() * 0.08, bottom)}));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(QPolygonF({QPointF(mx + r.width() * 0.12, top), QPointF(mx + r.width() * 0.12, bottom),
                             QPointF(r.right() - r.width() * 0.08, bottom)}));
    pen.setStyle(Qt::DotLine);
    p.setPen(pen);
    p.drawLine(QPointF(mx, r.top()), QPointF(mx, r.bottom()));
    p.restore();
}

// A plus at the lower right of the box, in the pen already set.
void SmallPlus(QPainter& p, const QRectF& r) {
    // k is 16% of the width: the plus is centred k in from the lower right corner with arms k
    // long; in a 20-pixel box that is 3.2 pixels.
    const qreal k = r.width() * 0.16;
    const QPointF m(r.right() - k, r.bottom() - k);
    p.drawLine(m - QPointF(k, 0), m + QPointF(k, 0));
    p.drawLine(m - QPointF(0, k), m + QPointF(0, k));
}

}  // namespace

// The base arrow points right; with y growing downward, positive degrees turn clockwise on screen,
// so 90 points down and -90 up.
void Left(QPainter& p, const QRectF& r, const QColor& c) { TurnedArrow(p, r, c, 180); }
void Right(QPainter& p, const QRectF& r, const QColor& c) { TurnedArrow(p, r, c, 0); }
void Up(QPainter& p, const QRectF& r, const QColor& c) { TurnedArrow(p, r, c, -90); }
void Down(QPainter& p, const QRectF& r, const QColor& c) { TurnedArrow(p, r, c, 90); }
void RotateLeft(QPainter& p, const QRectF& r, const QColor& c) { Turn(p, r, c, false); }
void RotateRight(QPainter& p, const QRectF& r, const QColor& c) { Turn(p, r, c, true); }
void FlipVertical(QPainter& p, const QRectF& r, const QColor& c) { Flip(p, r, c, true); }
void FlipHorizontal(QPainter& p, const QRectF& r, const QColor& c) { Flip(p, r, c, false); }

void FullScreen(QPainter& p, const QRectF& r, const QColor& c) {
    p.save();
    p.setPen(Stroke(r, c));
    const QRectF in = r.adjusted(r.width() * 0.12, r.height() * 0.12, -r.width() * 0.12, -r.height() * 0.12);
    // Each corner gets two strokes 32% of the inner width long, turned toward the centre by the
    // signs of dx and dy.
    const qreal k = in.width() * 0.32;
    for (const QPointF& corner : {in.topLeft(), in.topRight(), in.bottomLeft(), in.bottomRight()}) {
        const qreal dx = corner.x() < in.center().x() ? k : -k, dy = corner.y() < in.center().y() ? k : -k;
        p.drawLine(corner, corner + QPointF(dx, 0));
        p.drawLine(corner, corner + QPointF(0, dy));
    }
    p.restore();
}

void AddText(QPainter& p, const QRectF& r, const QColor& c) {
    p.save();
    p.setPen(Stroke(r, c));
    // The T uses only the left 62% of the box so it stays clear of the plus.
    const qreal left = r.left() + r.width() * 0.08, right = r.left() + r.width() * 0.62;
    const qreal top = r.top() + r.height() * 0.12, bottom = r.bottom() - r.height() * 0.12;
    p.drawLine(QPointF(left, top), QPointF(right, top));
    p.drawLine(QPointF((left + right) / 2, top), QPointF((left + right) / 2, bottom));
    SmallPlus(p, r);
    p.restore();
}

void AddImage(QPainter& p, const QRectF& r, const QColor& c) {
    p.save();
    p.setPen(Stroke(r, c));
    p.setBrush(Qt::NoBrush);
    const QRectF picture(r.left() + r.width() * 0.05, r.top() + r.height() * 0.12, r.width() * 0.65, r.height() * 0.55);
    p.drawRect(picture);
    // A line through the frame's lower half, like a hill in a picture.
    p.drawPolyline(QPolygonF({picture.bottomLeft() + QPointF(r.width() * 0.08, -r.height() * 0.08),
                              picture.center() + QPointF(-r.width() * 0.05, r.height() * 0.05),
                              picture.bottomRight() + QPointF(-r.width() * 0.08, -r.height() * 0.2)}));
    SmallPlus(p, r);
    p.restore();
}

void Delete(QPainter& p, const QRectF& r, const QColor& c) {
    p.save();
    p.setPen(Stroke(r, c));
    p.setBrush(Qt::NoBrush);
    const qreal top = r.top() + r.height() * 0.22;
    // The lid, a shorter handle above it, and below them a body that narrows toward the bottom.
    p.drawLine(QPointF(r.left() + r.width() * 0.12, top), QPointF(r.right() - r.width() * 0.12, top));
    p.drawLine(QPointF(r.center().x() - r.width() * 0.12, r.top() + r.height() * 0.08),
               QPointF(r.center().x() + r.width() * 0.12, r.top() + r.height() * 0.08));
    QPolygonF bin({QPointF(r.left() + r.width() * 0.22, top), QPointF(r.left() + r.width() * 0.28, r.bottom() - r.height() * 0.06),
                   QPointF(r.right() - r.width() * 0.28, r.bottom() - r.height() * 0.06), QPointF(r.right() - r.width() * 0.22, top)});
    p.drawPolyline(bin);
    p.restore();
}

void Save(QPainter& p, const QRectF& r, const QColor& c) {
    p.save();
    p.setPen(Stroke(r, c));
    const qreal mx = r.center().x();
    // The shaft and both head strokes of the down arrow end at 62% of the height, inside the tray
    // drawn next.
    p.drawLine(QPointF(mx, r.top() + r.height() * 0.08), QPointF(mx, r.top() + r.height() * 0.62));
    p.drawLine(QPointF(mx, r.top() + r.height() * 0.62), QPointF(mx - r.width() * 0.2, r.top() + r.height() * 0.42));
    p.drawLine(QPointF(mx, r.top() + r.height() * 0.62), QPointF(mx + r.width() * 0.2, r.top() + r.height() * 0.42));
    const qreal tray = r.bottom() - r.height() * 0.1;
    p.drawPolyline(QPolygonF({QPointF(r.left() + r.width() * 0.1, r.top() + r.height() * 0.6), QPointF(r.left() + r.width() * 0.1, tray),
                              QPointF(r.right() - r.width() * 0.1, tray), QPointF(r.right() - r.width() * 0.1, r.top() + r.height() * 0.6)}));
    p.restore();
}

void Open(QPainter& p, const QRectF& r, const QColor& c) { glyphs::Folder(p, r, c); }

}  // namespace lumetra::app::editor_glyphs
