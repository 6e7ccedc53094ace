/*
 * Wraps a GlyphPainter in a QIcon engine, so the glyph is drawn at whatever size and scale Qt asks
 * for instead of being scaled from a bitmap. paint picks the ink from the application palette by
 * icon mode, and both pixmap paths end in paint. clone copies the painter function into a new
 * engine.
 */
#include "app/controls/glyph_icon.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QScreen>

namespace lumetra::app {
namespace {

class GlyphIconEngine : public QIconEngine {
public:
    explicit GlyphIconEngine(GlyphPainter glyph) : glyph_(std::move(glyph)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const QPalette palette = QGuiApplication::palette();
        // Disabled mode takes the Disabled group's button text, Selected takes highlighted text,
        // and any other mode takes the active button text.
        const QColor color = palette.color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active,
                                           mode == QIcon::Selected ? QPalette::HighlightedText : QPalette::ButtonText);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Square, centred: the glyphs are drawn for a square box.
        const int side = std::min(rect.width(), rect.height());
        const QRectF box(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0, side, side);
        // The one-pixel inset keeps round pen ends of at least 1.5 pixels' width inside the icon's
        // square.
        glyph_(*painter, box.adjusted(1, 1, -1, -1), color);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // `size` counts device pixels (QIcon asks for the logical size times the scale).
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        pixmap.setDevicePixelRatio(scale);
        QPainter painter(&pixmap);
        // Painting is in logical units: 48 by 48 device pixels at scale 2 become a 24 by 24
        // rectangle, which the pixmap's ratio doubles back.
        paint(&painter, QRect(QPoint(0, 0), (QSizeF(size) / scale).toSize()), mode, state);
        return pixmap;
    }

    QIconEngine* clone() const override { return new GlyphIconEngine(glyph_); }

private:
    GlyphPainter glyph_;
};

}  // namespace

QIcon GlyphIcon(GlyphPainter glyph) { return QIcon(new GlyphIconEngine(std::move(glyph))); }

}  // namespace lumetra::app
