/*
 * Paints button artwork from the palette. MakeButtonStrip draws four rounded frames side by side
 * into one image, each with its own fill, border and ink, and gives the glyph painter a centred
 * square in each. The glyphs namespace holds those painters. Each one saves and restores the
 * painter and sizes its shapes from the box it is handed, so one glyph serves any button size. All
 * but the cog draw with Stroke's pen; the cog is filled.
 */
#include "app/controls/button_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace lumetra::app {

namespace {

// Blends each channel linearly: t = 0 gives a, t = 1 gives b, and t = 0.25 lies a quarter of the
// way toward b. The result is opaque.
QColor Mix(const QColor& a, const QColor& b, qreal t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

void DrawFrame(QPainter& p, const QRectF& r, const QColor& fill, const QColor& border, const QColor& ink,
               const GlyphPainter& glyph) {
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    // The half-pixel inset puts the antialiased 1-pixel border on whole pixels instead of
    // spreading it over two.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    if (glyph) {
        // The glyph box is a square 60% of the shorter side, centred: a 24 by 20 frame gives a 12
        // by 12 box.
        const qreal side = std::min(r.width(), r.height()) * 0.6;
        const QRectF g(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
        glyph(p, g, ink);
    }
}

}  // namespace

QImage MakeButtonStrip(QSize size, qreal device_ratio, const QPalette& palette, const GlyphPainter& glyph,
                       bool flat) {
    // The image is sized in device pixels: a 24 by 24 frame at ratio 2 makes a 192 by 48 strip.
    // Setting the ratio lets the painting below stay in logical units.
    const QSize frame = size * device_ratio;
    QImage strip(frame.width() * 4, frame.height(), QImage::Format_RGB888);
    // RGB888 has no alpha, so the strip is filled with the window colour first, and the rounded
    // corners blend against it.
    strip.fill(palette.color(QPalette::Window));
    strip.setDevicePixelRatio(device_ratio);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor window = palette.color(QPalette::Window);
    // A flat button takes the window colour for fill and border, so its normal frame shows only
    // the glyph; hover and pressed still mix in the highlight.
    const QColor button = flat ? window : palette.color(QPalette::Button);
    const QColor highlight = palette.color(QPalette::Highlight);
    const QColor text = palette.color(QPalette::ButtonText);
    const QColor border = flat ? window : palette.color(QPalette::Mid);
    const qreal w = size.width(), h = size.height();
    DrawFrame(p, QRectF(0, 0, w, h), button, border, text, glyph);
    // Hover moves the fill a quarter of the way toward the highlight and the border 60% of the
    // way.
    DrawFrame(p, QRectF(w, 0, w, h), Mix(button, highlight, 0.25), Mix(border, highlight, 0.6), text, glyph);
    DrawFrame(p, QRectF(2 * w, 0, w, h), Mix(button, highlight, 0.5), highlight,
              palette.color(QPalette::HighlightedText), glyph);
    // The disabled frame keeps the window fill, fades the border halfway to the window colour and
    // takes its ink from the Disabled group.
    DrawFrame(p, QRectF(3 * w, 0, w, h), window, Mix(border, window, 0.5),
              palette.color(QPalette::Disabled, QPalette::ButtonText), glyph);
    return strip;
}

namespace glyphs {

QPen Stroke(const QRectF& r, const QColor& c) {
    // The pen is a ninth of the box width, never under 1.5: an 18-pixel box gives 2, a 9-pixel box
    // gives 1.5.
    QPen pen(c, std::max<qreal>(1.5, r.width() / 9));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void Update(QPainter& p, const QRectF& r, const QColor& c) {
    p.save();
    p.setPen(Stroke(r, c));
    p.setBrush(Qt::NoBrush);
    const QRectF ring = r.adjusted(r.width() * 0.12, r.height() * 0.12, -r.width() * 0.12, -r.height() * 0.12);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The
    // arcs span 30 to 180 and 210 to 360 degrees, leaving gaps at 0 to 30 and 180 to 210.
    p.drawArc(ring, 30 * 16, 150 * 16);
    p.drawArc(ring, 210 * 16, 150 * 16);
    // Arrow heads at the end of each arc.
    const qreal a = r.width() * 0.16;
    for (int k = 0; k < 2; ++k) {
        // The tips sit at the 180-degree end of the upper arc and the 0-degree end of the lower
        // one. Screen y grows downward, hence the minus on the sine.
        const qreal angle = qDegreesToRadians(k == 0 ? 180.0 : 0.0);
        const QPointF tip(ring.center().x() + ring.width() / 2 * std::cos(angle),
                          ring.center().y() - ring.height() / 2 * std::sin(angle));
        // At the left tip both head strokes rise, so the head points down along the upper arc's
        // run. At the right tip they fall, so it points up.
        const qreal dir = k == 0 ? 1 : -1;
        p.drawLine(tip, tip + QPointF(-a * dir, -a * dir));
        p.drawLine(tip, tip + QPointF(a * dir, -a * dir));
    }
    p.restore();
}

void Options(QPainter& p, const QRectF& r, const QColor& c) {
    p.save();
    QPainterPath gear;
    const QPointF o = r.center();
    const qreal outer = r.width() / 2, inner = outer * 0.72;
    const int teeth = 8;
    // There are 32 steps, four per tooth: two on the outer radius and two on the inner, giving 8
    // flat-topped teeth. The half-step offset centres a tooth on angle 0.
    for (int i = 0; i < teeth * 4; ++i) {
        const qreal angle = (i - 0.5) * M_PI * 2 / (teeth * 4);
        const qreal radius = (i % 4 == 0 || i % 4 == 1) ? outer : inner;
        const QPointF pt(o.x() + radius * std::cos(angle), o.y() + radius * std::sin(angle));
        if (i == 0) gear.moveTo(pt); else gear.lineTo(pt);
    }
    gear.closeSubpath();
    // The hub circle, with odd-even filling, punches a hole 30% of the outer radius wide.
    gear.addEllipse(o, outer * 0.3, outer * 0.3);
    gear.setFillRule(Qt::OddEvenFill);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(gear);
    p.restore();
}

// A bold character in a ring: the help and information marks.
void LetterInRing(QPainter& p, const QRectF& r, const QColor& c, const QString& letter, qreal size) {
    p.save();
    p.setPen(Stroke(r, c));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.adjusted(1, 1, -1, -1));
    QFont f = p.font();
    f.setBold(true);
    // Letter height follows the box: a 20-pixel box with size 0.7 gives a 14-pixel mark.
    f.setPixelSize(int(r.height() * size));
    p.setFont(f);
    p.drawText(r, Qt::AlignCenter, letter);
    p.restore();
}

void Help(QPainter& p, const QRectF& r, const QColor& c) { LetterInRing(p, r, c, QStringLiteral("?"), 0.7); }

void Menu(QPainter& p, const QRectF& r, const QColor& c) {
    p.save();
    p.setPen(Stroke(r, c));
    for (int i = 0; i < 3; ++i) {
        // The bars sit at 22%, 50% and 78% of the height.
        const qreal y = r.top() + r.height() * (0.22 + 0.28 * i);
        p.drawLine(QPointF(r.left() + 1, y), QPointF(r.right() - 1, y));
    }
    p.restore();
}

void Info(QPainter& p, const QRectF& r, const QColor& c) { LetterInRing(p, r, c, QStringLiteral("i"), 0.65); }

void Plus(QPainter& p, const QRectF& r, const QColor& c) {
    p.save();
    p.setPen(Stroke(r, c));
    p.drawLine(QPointF(r.center().x(), r.top() + 2), QPointF(r.center().x(), r.bottom() - 2));
    p.drawLine(QPointF(r.left() + 2, r.center().y()), QPointF(r.right() - 2, r.center().y()));
    p.restore();
}

void Folder(QPainter& p, const QRectF& r, const QColor& c) {
    p.save();
    p.setPen(Stroke(r, c));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    // The folder's tab spans the left 35% of the width at y0. It then slopes to the body's top
    // edge, 14% of the height lower.
    const qreal x0 = r.left() + 1, x1 = r.right() - 1, y0 = r.top() + r.height() * 0.18, y1 = r.bottom() - 2;
    path.moveTo(x0, y1);
    path.lineTo(x0, y0);
    path.lineTo(x0 + r.width() * 0.35, y0);
    path.lineTo(x0 + r.width() * 0.45, y0 + r.height() * 0.14);
    path.lineTo(x1, y0 + r.height() * 0.14);
    path.lineTo(x1, y1);
    path.closeSubpath();
    p.drawPath(path);
    p.restore();
}

void Cross(QPainter& p, const QRectF& r, const QColor& c) {
    p.save();
    p.setPen(Stroke(r, c));
    // Each end of the cross stays 15% of the box in from the sides.
    const QRectF s = r.adjusted(r.width() * 0.15, r.height() * 0.15, -r.width() * 0.15, -r.height() * 0.15);
    p.drawLine(s.topLeft(), s.bottomRight());
    p.drawLine(s.topRight(), s.bottomLeft());
    p.restore();
}

void Arrow(QPainter& p, const QRectF& r, const QColor& c) {
    p.save();
    p.setPen(Stroke(r, c));
    const qreal y = r.center().y();
    p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
    // The head strokes run from the tip back 35% of the width, ending 20% of the height in from
    // the top and bottom.
    p.drawLine(QPointF(r.right() - 2, y), QPointF(r.right() - r.width() * 0.35, r.top() + r.height() * 0.2));
    p.drawLine(QPointF(r.right() - 2, y), QPointF(r.right() - r.width() * 0.35, r.bottom() - r.height() * 0.2));
    p.restore();
}

}  // namespace glyphs
}  // namespace lumetra::app
