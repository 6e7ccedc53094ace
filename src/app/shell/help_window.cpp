/*
 * Builds the help centre dialog: a title, a grid of nine picture buttons, one for each entry of
 * kHelpTopics, and a Close button. Each button paints its picture through TopicGlyph with the
 * topic's index. A click opens the page that the context builds from the topic's path. The table
 * holds untranslated captions marked for translation, and the constructor translates them through
 * the window's tr.
 */
#include "app/shell/help_window.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/controls/picture_button.h"
#include "app/shell/app_context.h"

namespace lumetra::app {

// QT_TRANSLATE_NOOP only marks the captions, under the HelpWindow context; tr in the constructor
// uses that same context and finds them. The order fixes each topic's cell in the grid and the
// glyph TopicGlyph draws for it.
const HelpTopic kHelpTopics[9] = {
    {"textWatermarkHelpButton", QT_TRANSLATE_NOOP("lumetra::app::HelpWindow", "Text Watermark"), "/text-watermark.html"},
    {"imageWatermarkHelpButton", QT_TRANSLATE_NOOP("lumetra::app::HelpWindow", "Image Watermark"), "/image-watermark.html"},
    {"frameHelpButton", QT_TRANSLATE_NOOP("lumetra::app::HelpWindow", "Frame"), "/tutorial/tutorial-frame.html"},
    {"cropHelpButton", QT_TRANSLATE_NOOP("lumetra::app::HelpWindow", "Crop"), "/how-to-crop-pictures-in-a-better-way.html"},
    {"resizeHelpButton", QT_TRANSLATE_NOOP("lumetra::app::HelpWindow", "Resize"), "/resource/photo-resize.html"},
    {"renameHelpButton", QT_TRANSLATE_NOOP("lumetra::app::HelpWindow", "Rename"),
     "/how-to-rename-photos-in-batch-for-better-organization.html"},
    {"layerHelpButton", QT_TRANSLATE_NOOP("lumetra::app::HelpWindow", "Layer"), "/layer.html"},
    {"formatsHelpButton", QT_TRANSLATE_NOOP("lumetra::app::HelpWindow", "Formats"), "/tutorial/tutorial-formats.html"},
    {"contactHelpButton", QT_TRANSLATE_NOOP("lumetra::app::HelpWindow", "Contact"), "/contact.html"},
};

namespace {

// The topic tiles carry their name under a small picture of the topic.
void TopicGlyph(int index, QPainter& p, const QRectF& tile, const QColor& c) {
    // A 28-pixel square, centred across the tile and 12 pixels below its top; every glyph is laid
    // out in it. For an 84-pixel tile at (0,0) it spans x 28 to 56 and y 12 to 40.
    const QRectF r(tile.center().x() - 14, tile.top() + 12, 28, 28);
    // save and restore put pen, brush, font and render hints back, so the painter goes back to the
    // caller as it came.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A 2-pixel outline with no fill, in the colour the caller passes, so the glyph takes whatever
    // colour it is given.
    QPen pen(c, 2);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QFont f = p.font();
    // An index outside 0 to 8 draws nothing.
    switch (index) {
        case 0:  // text
            f.setPixelSize(24);
            f.setBold(true);
            p.setFont(f);
            p.drawText(r, Qt::AlignCenter, QStringLiteral("T"));
            break;
        case 1:  // picture: a frame with a mountain
            p.drawRect(r.adjusted(2, 4, -2, -4));
            // The ridge runs from near the bottom-left corner up to just left of centre, dips, and
            // ends near the bottom-right corner.
            p.drawPolyline(QPolygonF({r.bottomLeft() + QPointF(4, -6), r.center() + QPointF(-2, 2),
                                      r.center() + QPointF(4, 6), r.bottomRight() + QPointF(-4, -6)}));
            break;
        case 2:  // frame: two nested rectangles
            p.drawRect(r.adjusted(1, 3, -1, -3));
            p.drawRect(r.adjusted(6, 8, -6, -8));
            break;
        case 3:  // crop marks
            // Two L shapes offset by 6 pixels, crossing each other like a pair of crop corners.
            p.drawPolyline(QPolygonF({r.topLeft() + QPointF(6, 0), r.topLeft() + QPointF(6, 22), r.topLeft() + QPointF(28, 22)}));
            p.drawPolyline(QPolygonF({r.topLeft() + QPointF(0, 6), r.topLeft() + QPointF(22, 6), r.topLeft() + QPointF(22, 28)}));
            break;
        case 4:  // resize: a small and a large square
            p.drawRect(r.adjusted(1, 1, -1, -1));
            // The small square shares the large one's bottom-left corner: 12 pixels wide, from
            // bottom - 13 to bottom - 1.
            p.drawRect(QRectF(r.left() + 1, r.bottom() - 13, 12, 12));
            break;
        case 5:  // rename: a label
            p.drawRoundedRect(r.adjusted(1, 7, -1, -7), 3, 3);
            p.drawLine(QPointF(r.left() + 6, r.center().y()), QPointF(r.right() - 8, r.center().y()));
            break;
        case 6:  // layers: three stacked sheets
            for (int i = 0; i < 3; ++i) {
                // Sheets 7 pixels apart, with y at top + 6, + 13 and + 20. Each is a diamond 12
                // pixels tall, from y - 4 to y + 8, so neighbouring sheets overlap.
                const qreal y = r.top() + 6 + i * 7;
                p.drawPolygon(QPolygonF({QPointF(r.center().x(), y - 4), QPointF(r.right(), y + 2),
                                         QPointF(r.center().x(), y + 8), QPointF(r.left(), y + 2)}));
            }
            break;
        case 7:  // formats: a page with a folded corner
            // A five-point outline whose top-right corner is cut off, from (18,0) to (24,6).
            p.drawPolygon(QPolygonF({r.topLeft() + QPointF(5, 0), r.topLeft() + QPointF(18, 0),
                                     r.topLeft() + QPointF(24, 6), r.topLeft() + QPointF(24, 28),
                                     r.topLeft() + QPointF(5, 28)}));
            break;
        case 8:  // contact: an envelope
            p.drawRect(r.adjusted(1, 6, -1, -6));
            // The flap runs from the rectangle's top corners down to 2 pixels below the centre.
            p.drawPolyline(QPolygonF({r.topLeft() + QPointF(1, 6), r.center() + QPointF(0, 2), r.topRight() + QPointF(-1, 6)}));
            break;
    }
    p.restore();
}

}  // namespace

HelpWindow::HelpWindow(const AppContext& context, QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(tr("Help Center"));
    resize(700, 450);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(tr("Help Center"), this);
    QFont f = title->font();
    // Scaled from the inherited point size, so the title follows the system font: a 10 pt font
    // gives 16 pt.
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    // The stretches weigh 2, 1 and 2: spare height goes two parts above the title, one between the
    // title and the grid, and two under the grid.
    layout->addStretch(2);
    layout->addWidget(title);
    layout->addStretch(1);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(40);
    grid->setVerticalSpacing(30);
    // The bound matches the table's nine entries.
    for (int i = 0; i < 9; ++i) {
        const HelpTopic& topic = kHelpTopics[i];
        auto* button = new PictureButton(this);
        button->setObjectName(QString::fromLatin1(topic.objectName));
        button->setText(tr(topic.caption));
        button->setAccessibleName(tr(topic.caption));
        button->setCaptionPixelSize(12);
        button->setCaptionOffset(QPoint(0, 20));
        // The lambda captures i by value, so each button keeps its own glyph. It centres an
        // 84-pixel square on whatever rectangle g the button hands over.
        button->setDrawnPicture(QSize(84, 84), [i](QPainter& p, const QRectF& g, const QColor& c) {
            TopicGlyph(i, p, QRectF(g.center().x() - 42, g.center().y() - 42, 84, 84), c);
        });
        // Built once for each button; the tooltip shows the full address the click will open.
        const QUrl page = context.webPage(QString::fromLatin1(topic.path));
        button->setToolTip(page.toString());
        // page is captured by value, so each button opens its own address.
        connect(button, &QAbstractButton::clicked, this, [this, page] { OpenWebAddress(page, this); });
        // i / 5 and i % 5 give five columns per row: topic 7 goes to row 1, column 2.
        grid->addWidget(button, i / 5, i % 5, Qt::AlignLeft);
    }
    // The stretches on both sides centre the grid horizontally.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addLayout(grid);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    // Close only accepts; the dialog has nothing to apply.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

}  // namespace lumetra::app
