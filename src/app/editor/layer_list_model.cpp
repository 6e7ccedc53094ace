/*
 * A list model over the editor's layer stack, plus the delegate that paints one row of it. Every
 * call that changes the stack's layers, order or visibility goes through the model: it wraps the
 * change in Qt's insert, remove, move, reset or dataChanged signals and then emits stackChanged.
 * An image layer's row picture is built only when first asked for and is cached by the layer's
 * address in logos_; entries are dropped when a layer leaves the stack or the whole stack is
 * replaced. The delegate reads only the model's roles (display text, kind, visibility, logo), so a
 * row's looks follow from data().
 */
#include "app/editor/layer_list_model.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

#include "app/common/qt_interop.h"
#include "core/layers/image_layer.h"
#include "core/thumbnails/editor_pictures.h"

namespace lumetra::app {

// An unknown kind gives an empty string, so the delegate then draws no kind label.
QString LayerKindName(int kind) {
    switch (kind) {
        case layers::kTextLayer:
            return QCoreApplication::translate("LayerList", "Text");
        case layers::kImageLayer:
            return QCoreApplication::translate("LayerList", "Image");
        case layers::kFrameLayer:
            return QCoreApplication::translate("LayerList", "Frame");
        case layers::kCropLayer:
            return QCoreApplication::translate("LayerList", "Crop");
        case layers::kResizeLayer:
            return QCoreApplication::translate("LayerList", "Resize");
        case layers::kNameLayer:
            return QCoreApplication::translate("LayerList", "Rename");
        default:
            return {};
    }
}

namespace {

// The 39 × 39 logo of an image layer's row, blended on a light row background.
QImage RowLogo(const layers::ImageLayer& layer) {
    // Without both backup maps the result is a null image, and the delegate then shows the caption
    // instead of a logo.
    if (layer.logo_map_bak.empty() || layer.logo_mask_bak.empty()) return {};
    const auto small = thumbnails::MakeLayerRowLogo(layer.logo_map_bak, layer.logo_mask_bak);
    const int side = thumbnails::kLayerRowLogoSide;
    // The bitmap reaches the logo's row offset plus its side, so DrawLayerRowLogo can draw at the
    // same offset a row uses; copy then cuts out just the side × side square as an image of its
    // own, so the result does not depend on the local bitmap.
    Bitmap row(thumbnails::kLayerRowLogoX + side, thumbnails::kLayerRowLogoY + side);
    row.Fill(Bgr{235, 235, 235});
    thumbnails::DrawLayerRowLogo(small, row);
    return WrapAsQImage(row).copy(thumbnails::kLayerRowLogoX, thumbnails::kLayerRowLogoY, side, side);
}

}  // namespace

LayerListModel::LayerListModel(layers::LayerList& stack, QObject* parent)
    : QAbstractListModel(parent), stack_(stack) {}

// The list is flat: only the invisible root has rows.
int LayerListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant LayerListModel::data(const QModelIndex& index, int role) const {
    // An invalid index or a row past the end, such as a stale one, gives an empty QVariant.
    if (!index.isValid() || index.row() >= count()) return {};
    const layers::Layer& l = layer(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(editor::LayerRowCaption(l, caption_));
        case Qt::AccessibleTextRole: {
            // Newlines become spaces, so a Crop layer captioned "a\nb" reads "Crop: a b", and "
            // (hidden)" is added for a hidden layer.
            QString caption = QString::fromStdString(editor::LayerRowCaption(l, caption_)).replace('\n', ' ');
            QString text = LayerKindName(l.ID);
            if (!caption.isEmpty()) text += QStringLiteral(": ") + caption;
            if (!l.Visible) text += tr(" (hidden)");
            return text;
        }
        case KindRole:
            return int(l.ID);
        case VisibleRole:
            return l.Visible;
        case LogoRole: {
            if (l.ID != layers::kImageLayer) return {};
            // logos_ is mutable because data() is const; the picture is built on the first request
            // and reused afterwards, and a layer whose backup maps are empty caches a null image.
            auto it = logos_.find(&l);
            if (it == logos_.end())
                it = logos_.insert(&l, RowLogo(static_cast<const layers::ImageLayer&>(l)));
            return *it;
        }
        default:
            return {};
    }
}

// When first > last, no rows are repainted, but stackChanged is still emitted.
void LayerListModel::changed(int first, int last) {
    if (first <= last) emit dataChanged(index(first), index(last));
    emit stackChanged();
}

void LayerListModel::insertLayer(int row, std::unique_ptr<layers::Layer> layer) {
    // Out-of-range rows are clamped, so −3 inserts at the bottom and any row past the end appends.
    row = std::clamp(row, 0, count());
    beginInsertRows({}, row, row);
    stack_.Insert(size_t(row), std::move(layer));
    endInsertRows();
    emit stackChanged();
}

std::unique_ptr<layers::Layer> LayerListModel::takeLayer(int row) {
    // An invalid row changes nothing, emits nothing and gives nullptr.
    if (row < 0 || row >= count()) return nullptr;
    beginRemoveRows({}, row, row);
    auto taken = stack_.Take(size_t(row));
    // The taken layer's cached logo goes, so another layer later created at the same address
    // cannot show it.
    logos_.remove(taken.get());
    endRemoveRows();
    emit stackChanged();
    return taken;
}

std::unique_ptr<layers::Layer> LayerListModel::replaceLayer(int row, std::unique_ptr<layers::Layer> layer) {
    if (row < 0 || row >= count()) return nullptr;
    // The old layer is handed back to the caller, and the row is repainted through changed().
    auto old = stack_.Replace(size_t(row), std::move(layer));
    logos_.remove(old.get());
    changed(row, row);
    return old;
}

void LayerListModel::swapLayers(int a, int b) {
    if (a == b || a < 0 || b < 0 || a >= count() || b >= count()) return;
    const int lo = std::min(a, b), hi = std::max(a, b);
    // Moving the upper row above the lower one is a swap of neighbours; farther swaps repaint both rows.
    if (hi == lo + 1) {
        beginMoveRows({}, hi, hi, {}, lo);
        stack_.Swap(size_t(lo), size_t(hi));
        endMoveRows();
        emit stackChanged();
    } else {
        // Swapping rows 1 and 4 repaints rows 1 to 4, including the untouched rows 2 and 3; cached
        // logos stay valid because they are keyed by layer address, not by row.
        stack_.Swap(size_t(lo), size_t(hi));
        changed(lo, hi);
    }
}

void LayerListModel::setVisible(int row, bool visible) {
    if (row < 0 || row >= count()) return;
    // Only the flag changes, so the cached logo is kept.
    stack_[size_t(row)].Visible = visible;
    changed(row, row);
}

layers::LayerList LayerListModel::replaceStack(layers::LayerList stack) {
    beginResetModel();
    // stack_ is a reference, so the swap exchanges the contents of the caller-owned list; the
    // owner sees the new layers and the old ones come back as the return value.
    std::swap(stack_, stack);
    logos_.clear();
    endResetModel();
    emit stackChanged();
    return stack;
}

void LayerListModel::setCaptionContext(const editor::RowCaptionContext& context) {
    // Only these six figures are compared; caption_ is stored either way, and all rows are
    // repainted only when one of them differs.
    const bool same = context.composed_width == caption_.composed_width &&
                      context.composed_height == caption_.composed_height &&
                      context.preview_scale_x == caption_.preview_scale_x &&
                      context.preview_scale_y == caption_.preview_scale_y &&
                      context.photo_width == caption_.photo_width &&
                      context.photo_height == caption_.photo_height;
    caption_ = context;
    if (!same && count() > 0) emit dataChanged(index(0), index(count() - 1));
}

// ----- the row painter -----

QSize LayerRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The row is at least 200 wide and always editor::kLayerRowHeight tall.
    return {std::max(200, option.rect.width()), editor::kLayerRowHeight};
}

void LayerRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    // save and restore leave the painter's pen, brush, font and hints as they were for the next
    // row.
    p->save();
    const QRect r = option.rect;
    const QPalette& pal = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    p->fillRect(r, selected ? pal.highlight() : pal.base());
    p->setPen(pal.color(QPalette::Mid));
    p->drawLine(r.bottomLeft(), r.bottomRight());
    const QColor ink = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
    p->setRenderHint(QPainter::Antialiasing);

    // The eye: open for a visible layer, shut (a line through it) for a hidden one.
    const bool visible = index.data(LayerListModel::VisibleRole).toBool();
    const QRectF eye(r.left() + editor::kEyeX, r.top() + editor::kEyeY, editor::kEyeWidth, editor::kEyeHeight);
    QPainterPath lid;
    lid.moveTo(eye.left(), eye.center().y());
    // The lid is two quadratic curves from the eye's left middle to its right middle, one bulging
    // 8 px above the box and one 8 px below it.
    lid.quadTo(eye.center().x(), eye.top() - 8, eye.right(), eye.center().y());
    lid.quadTo(eye.center().x(), eye.bottom() + 8, eye.left(), eye.center().y());
    p->setPen(QPen(ink, 1.6));
    p->setBrush(Qt::NoBrush);
    p->drawPath(lid);
    if (visible) {
        p->setBrush(ink);
        p->drawEllipse(eye.center(), 4.5, 4.5);
    } else {
        // The shut eye's slash runs from 2 px below the box's bottom to 2 px above its top.
        p->drawLine(QPointF(eye.left() + 2, eye.bottom() + 2), QPointF(eye.right() - 2, eye.top() - 2));
    }

    // The delete mark at the row's right end.
    const QRectF del(r.left() + editor::DeleteMarkX(r.width()), r.top() + editor::kDeleteMarkY, editor::kDeleteMarkSide,
                     editor::kDeleteMarkSide);
    p->setPen(QPen(ink, 1.6));
    p->setBrush(Qt::NoBrush);
    // The two diagonals are inset 3 px from each corner of the mark's square.
    p->drawLine(del.topLeft() + QPointF(3, 3), del.bottomRight() - QPointF(3, 3));
    p->drawLine(del.topRight() + QPointF(-3, 3), del.bottomLeft() + QPointF(3, -3));

    // The kind, small, before the delete mark; the caption (or an image layer's logo) between it and the eye.
    const int kind = index.data(LayerListModel::KindRole).toInt();
    QFont small = option.font;
    small.setPixelSize(10);
    const QString kind_name = LayerKindName(kind);
    const int kind_width = QFontMetrics(small).horizontalAdvance(kind_name);
    // The caption must end 8 px before the kind label, which is drawn starting at caption_right +
    // 8.
    const int caption_right = r.left() + editor::CaptionRight(r.width()) - kind_width - 8;
    const QImage logo = index.data(LayerListModel::LogoRole).value<QImage>();
    if (!logo.isNull()) {
        p->drawImage(QPoint(r.left() + thumbnails::kLayerRowLogoX, r.top() + thumbnails::kLayerRowLogoY),
                     logo);
    } else {
        const QStringList lines = index.data(Qt::DisplayRole).toString().split('\n');
        QFont font = option.font;
        font.setPixelSize(14);
        p->setFont(font);
        QColor captionInk = ink;
        if (!visible) captionInk.setAlphaF(0.55);  // a hidden layer's caption is dimmed
        p->setPen(captionInk);
        const QFontMetrics fm(font);
        // At most two caption lines are drawn; any further lines are dropped.
        const int shown = std::min<int>(int(lines.size()), 2);
        // One line in the middle of the row, two one above the other.
        int baseline = r.top() + (editor::kLayerRowHeight - shown * 16) / 2 + fm.ascent();
        for (int i = 0; i < shown; ++i) {
            // The second line is indented 36 px further; each line is elided to end at
            // caption_right and is skipped when there is no room left.
            const int x = r.left() + 55 + (i == 1 ? 36 : 0);
            if (caption_right > x) p->drawText(QPoint(x, baseline), fm.elidedText(lines[i], Qt::ElideRight, caption_right - x));
            baseline += 16;
        }
    }
    p->setFont(small);
    QColor kindInk = ink;
    kindInk.setAlphaF(0.65);
    p->setPen(kindInk);
    // Two pixels are added to the measured width so the label is not clipped.
    p->drawText(QRect(caption_right + 8, r.top(), kind_width + 2, r.height()), Qt::AlignLeft | Qt::AlignVCenter, kind_name);

    // The focus frame is drawn only on a selected row that has focus.
    if ((option.state & QStyle::State_HasFocus) && selected) {
        QStyleOptionFocusRect focus;
        focus.rect = r.adjusted(1, 1, -1, -1);
        focus.palette = pal;
        focus.state = option.state;
        QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, p);
    }
    p->restore();
}

}  // namespace lumetra::app
