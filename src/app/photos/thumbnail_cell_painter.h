#pragma once
// Paints one cell of the photo grid: the card (its highlight when selected), the thumbnail (a blank frame
// while it is read), the shortened name and the three small buttons in their states.

#include <QStyledItemDelegate>

namespace lumetra::app {

class ThumbnailGrid;

class ThumbnailCellPainter : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ThumbnailCellPainter(ThumbnailGrid& grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The cell's name: 16 characters at most, longer names their first 13 and "...".
    static QString ShortName(const QString& name, int longest = 16);

private:
    ThumbnailGrid& grid_;
};

}  // namespace lumetra::app
