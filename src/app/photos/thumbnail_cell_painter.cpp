/*
 * Paints each grid cell as the grid's delegate: a rounded card, filled with the highlight colour
 * when selected, then the thumbnail or a framed "Loading..." placeholder, then the shortened name,
 * and on the hovered row only, three small buttons whose look follows the grid's hover and press
 * state. Every size and offset comes from the grid's current cell layout, so a zoom changes all
 * cells at once, and sizeHint returns the layout's pitch to match. ShortName measures the name in
 * graphemes, as UTF-8 byte offsets, so shortening never splits a character a reader sees.
 */
#include "app/photos/thumbnail_cell_painter.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>

#include "app/photos/photo_list_model.h"
#include "app/photos/thumbnail_grid.h"
#include "core/thumbnails/grid_cell.h"
#include "core/thumbnails/grid_thumbnail.h"

namespace lumetra::app {

using thumbnails::ButtonLook;
using thumbnails::CellButton;

namespace {

// The 14 × 14 button: a small rounded plate (under the pointer or pressed) with its sign.
void DrawCellButton(QPainter& p, const QRect& r, CellButton button, ButtonLook look, bool selected,
                    const QPalette& palette) {
    // Selection swaps the roles of Highlight and HighlightedText, so a lit plate stays visible on
    // a highlighted card; Pressed ignores selection and darkens the highlight.
    QColor plate, sign;
    switch (look) {
        case ButtonLook::Normal:
            plate = Qt::transparent;
            sign = selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text);
            break;
        case ButtonLook::Hover:
            plate = selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Highlight);
            sign = selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::HighlightedText);
            break;
        case ButtonLook::Pressed:
            plate = palette.color(QPalette::Highlight).darker(140);
            sign = palette.color(QPalette::HighlightedText);
            break;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Normal has a transparent plate, so only Hover and Pressed draw one.
    if (plate.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(plate);
        // The half-pixel inset puts the antialiased edge on whole pixels instead of smearing it
        // over two.
        p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
    QPen pen(sign, 1.5);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // On a 14 × 14 button the 3.5 inset leaves a 7 × 7 area for the sign, drawn with a 1.5 pen and
    // round caps.
    const QRectF in = QRectF(r).adjusted(3.5, 3.5, -3.5, -3.5);
    switch (button) {
        case CellButton::Remove:
            p.drawLine(in.topLeft(), in.bottomRight());
            p.drawLine(in.topRight(), in.bottomLeft());
            break;
        case CellButton::FullScreen: {
            const qreal k = 3;
            for (const QPointF& c : {in.topLeft(), in.topRight(), in.bottomLeft(), in.bottomRight()}) {
                // Each corner's two arms, 3 long, point toward the centre, so the four corners
                // form the brackets of a frame.
                const qreal dx = c.x() < in.center().x() ? k : -k, dy = c.y() < in.center().y() ? k : -k;
                p.drawLine(c, c + QPointF(dx, 0));
                p.drawLine(c, c + QPointF(0, dy));
            }
            break;
        }
        case CellButton::Exif:
            // A dot at the top and a line starting 2.5 below it, down to the bottom of the sign
            // area.
            p.drawPoint(QPointF(in.center().x(), in.top()));
            p.drawLine(QPointF(in.center().x(), in.top() + 2.5), QPointF(in.center().x(), in.bottom()));
            break;
        // None draws nothing; its plate is still drawn above.
        case CellButton::None: break;
    }
    p.restore();
}

}  // namespace

ThumbnailCellPainter::ThumbnailCellPainter(ThumbnailGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

QString ThumbnailCellPainter::ShortName(const QString& name, int longest) {
    // Where each character a reader sees begins, as byte offsets of the UTF-8 name.
    const QByteArray utf8 = name.toUtf8();
    std::vector<size_t> starts;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    qsizetype pos = 0, bytes = 0;
    // toNextBoundary gives the next grapheme end and then -1 past the last one; either an end
    // equal to the size or -1 stops the loop, and an empty name leaves starts empty.
    while (pos >= 0 && pos < name.size()) {
        starts.push_back(static_cast<size_t>(bytes));
        const qsizetype next = finder.toNextBoundary();
        const qsizetype end = next < 0 ? name.size() : next;
        // Each grapheme is encoded on its own and its byte length added. Example: "aé" with a
        // precomposed é gives starts {0, 1}; with e plus a combining accent the é is still one
        // grapheme, so starts stays {0, 1}.
        bytes += QStringView(name).mid(pos, end - pos).toUtf8().size();
        pos = next;
    }
    const std::string shortened =
        thumbnails::ShortCellName(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), starts, longest);
    return QString::fromUtf8(shortened.data(), static_cast<qsizetype>(shortened.size()));
}

QSize ThumbnailCellPainter::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // The pitch matches the grid size the grid sets, so the view and the painter agree on cell
    // size.
    return QSize(grid_.cellLayout().pitch_x, grid_.cellLayout().pitch_y);
}

void ThumbnailCellPainter::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QPalette& palette = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    const thumbnails::CellLayout& layout = grid_.cellLayout();
    // The card sits inside the cell, offset on both axes by kCardOffset.
    const QPoint cell = option.rect.topLeft() + QPoint(thumbnails::kCardOffset, thumbnails::kCardOffset);
    const QRect card(cell, QSize(layout.card_width, layout.card_height));

    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Mid), 1));
    p->setBrush(selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Button));
    p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    // Antialiasing is off from here so the thumbnail and the placeholder frame keep sharp pixel
    // edges.
    p->setRenderHint(QPainter::Antialiasing, false);

    const QRect thumb(cell + QPoint(thumbnails::kThumbX, thumbnails::kThumbY),
                      QSize(layout.thumbnail.width, layout.thumbnail.height));
    const bool ready = index.data(PhotoListModel::ThumbnailReadyRole).toBool();
    if (ready) {
        // A picture of the previous size (the grid was just zoomed) is shown scaled until it is read again.
        const QImage picture = index.data(Qt::DecorationRole).value<QImage>();
        // Smooth scaling is turned on only when the picture must be stretched; a picture of the
        // right size is drawn pixel for pixel.
        if (picture.size() != thumb.size()) p->setRenderHint(QPainter::SmoothPixmapTransform);
        p->drawImage(thumb, picture);
    } else {
        p->fillRect(thumb, palette.color(QPalette::Base));
        p->setPen(palette.color(QPalette::Mid));
        // The -1 keeps the one-pixel frame inside the thumbnail rectangle.
        p->drawRect(thumb.adjusted(0, 0, -1, -1));
        p->setPen(palette.color(QPalette::PlaceholderText));
        p->drawText(thumb, Qt::AlignCenter, tr("Loading..."));
    }

    QFont font = option.font;
    font.setPixelSize(14);
    p->setFont(font);
    p->setPen(selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text));
    // The buttons: under the pointer only (the one pointed at lit, pressed while the button is held), so a
    // grid still being read shows names and placeholders, not rows of marks. The name stops short of them
    // when they are shown.
    const bool hovered = grid_.hoverRow() == index.row();
    const bool buttons = hovered;
    // With buttons shown, the name ends 2 px before the Exif button's x; otherwise it may run to
    // 10 px short of the card's width.
    const int name_width =
        buttons ? thumbnails::CellButtonX(layout, CellButton::Exif) - thumbnails::kNameX - 2 : layout.card_width - 10;
    // The name box is 18 high and starts 2 px above kNameY, so the vertically centred text fits
    // the 14-pixel font.
    const QRect name_box(cell + QPoint(thumbnails::kNameX, thumbnails::kNameY - 2), QSize(name_width, 18));
    p->drawText(name_box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                ShortName(index.data(Qt::DisplayRole).toString(), layout.name_characters));
    if (buttons) {
        for (CellButton b : {CellButton::Exif, CellButton::FullScreen, CellButton::Remove}) {
            ButtonLook look = ButtonLook::Normal;
            // Only the button under the pointer changes look; it shows Pressed while the grid
            // reports the left button held.
            if (hovered && grid_.hoverButton() == b) look = grid_.pointerPressed() ? ButtonLook::Pressed : ButtonLook::Hover;
            const QRect r(cell + QPoint(thumbnails::CellButtonX(layout, b), thumbnails::kButtonY),
                          QSize(thumbnails::kButtonSize, thumbnails::kButtonSize));
            DrawCellButton(*p, r, b, look, selected, palette);
        }
    }
    // The dotted focus frame is drawn only while the grid itself has focus, 3 px outside the card
    // on the top and left and 2 px on the other sides.
    if (option.state & QStyle::State_HasFocus && grid_.hasFocus()) {
        p->setPen(QPen(palette.color(QPalette::Highlight), 1, Qt::DotLine));
        p->setBrush(Qt::NoBrush);
        p->drawRect(card.adjusted(-3, -3, 2, 2));
    }
    p->restore();
}

}  // namespace lumetra::app
