#pragma once
// The editor's layer list: a list model over the live layer stack (row 0 is the lowest layer) and the
// delegate that paints a row. Every change of the stack goes through the model, so the view follows; the
// undo commands (editor_commands.h) are the model's only writers besides the window's import.

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QStyledItemDelegate>
#include <memory>

#include "core/editor/layer_rows.h"
#include "core/layers/layer_list.h"

namespace lumetra::app {

class LayerListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KindRole = Qt::UserRole + 1, VisibleRole, LogoRole };

    explicit LayerListModel(layers::LayerList& stack, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const layers::LayerList& stack() const { return stack_; }
    int count() const { return int(stack_.Count()); }
    int countOf(layers::LayerKind kind) const { return int(stack_.CountOf(kind)); }
    const layers::Layer& layer(int row) const { return stack_[size_t(row)]; }

    void insertLayer(int row, std::unique_ptr<layers::Layer> layer);
    std::unique_ptr<layers::Layer> takeLayer(int row);
    std::unique_ptr<layers::Layer> replaceLayer(int row, std::unique_ptr<layers::Layer> layer);
    void swapLayers(int a, int b);
    void setVisible(int row, bool visible);
    // Puts a whole stack in place of the current one and hands the old one over.
    layers::LayerList replaceStack(layers::LayerList stack);

    // The figures the crop and resize captions show; rows are repainted when they change.
    void setCaptionContext(const editor::RowCaptionContext& context);
    // What a composition measured went into the layers' records (nothing a row shows changes).
    layers::LayerList& liveStack() { return stack_; }
    // The view should select this row (−1: none).
    void requestSelection(int row) { emit selectionRequested(row); }

signals:
    // Any change of the stack's layers, order or visibility.
    void stackChanged();
    void selectionRequested(int row);

private:
    void changed(int first, int last);
    layers::LayerList& stack_;
    editor::RowCaptionContext caption_;
    mutable QHash<const layers::Layer*, QImage> logos_;
};

// Paints a row: the eye (open or shut), the caption or an image layer's logo, the delete mark and the kind.
class LayerRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The name of a layer kind as the list and the undo history say it.
QString LayerKindName(int kind);

}  // namespace lumetra::app
