/*
 * Undo commands that change the layer stack only through LayerListModel: each redo and undo calls
 * one model method (insert, take, swap, set visibility, replace a layer or the whole stack) and
 * then asks the model to select the row involved. A layer taken out of the model is held by the
 * command's unique_ptr until the opposite step puts it back, so ownership passes between model and
 * command on every undo and redo. The rows a command works on are fixed when it is built.
 */
#include "app/editor/editor_commands.h"

#include <QCoreApplication>

#include "app/editor/layer_list_model.h"

namespace lumetra::app {

namespace {
// All command names share the "EditorCommands" translation context.
QString Tr(const char* text) {
    return QCoreApplication::translate("EditorCommands", text);
}
}  // namespace

// The base is initialised before layer_, so the name reads layer->ID before the pointer moves;
// row_ is the count at that moment, so with three layers the new one goes in at row 3, after the
// last.
AddLayerCommand::AddLayerCommand(LayerListModel& model, std::unique_ptr<layers::Layer> layer)
    : EditorCommand(model, Tr("Add %1 layer").arg(LayerKindName(layer->ID))),
      layer_(std::move(layer)),
      row_(model.count()) {}

void AddLayerCommand::redo() {
    model_.insertLayer(row_, std::move(layer_));
    model_.requestSelection(row_);
}

void AddLayerCommand::undo() {
    layer_ = model_.takeLayer(row_);
    // With the stack empty again, count() - 1 is -1.
    model_.requestSelection(std::min(row_, model_.count() - 1));
}

DeleteLayerCommand::DeleteLayerCommand(LayerListModel& model, int row)
    : EditorCommand(model, Tr("Delete %1 layer").arg(LayerKindName(model.layer(row).ID))), row_(row) {}

void DeleteLayerCommand::redo() {
    layer_ = model_.takeLayer(row_);
    // The same row, or the new last row when the last one went.
    model_.requestSelection(std::min(row_, model_.count() - 1));
}

void DeleteLayerCommand::undo() {
    model_.insertLayer(row_, std::move(layer_));
    model_.requestSelection(row_);
}

MoveLayerCommand::MoveLayerCommand(LayerListModel& model, int row, int step)
    : EditorCommand(model, step < 0 ? Tr("Move layer up") : Tr("Move layer down")),
      row_(row),
      other_(row + step) {}

void MoveLayerCommand::redo() {
    model_.swapLayers(row_, other_);
    model_.requestSelection(other_);
}

// A swap is its own inverse, so undo repeats it and selects the row the layer came from.
void MoveLayerCommand::undo() {
    model_.swapLayers(row_, other_);
    model_.requestSelection(row_);
}

VisibilityCommand::VisibilityCommand(LayerListModel& model, int row)
    : EditorCommand(model, model.layer(row).Visible ? Tr("Hide layer") : Tr("Show layer")), row_(row) {}

// Redo flips the current state instead of storing one, which is why undo can simply call it.
void VisibilityCommand::redo() {
    model_.setVisible(row_, !model_.layer(row_).Visible);
    model_.requestSelection(row_);
}

void VisibilityCommand::undo() {
    redo();
}

EditLayerCommand::EditLayerCommand(LayerListModel& model, int row, std::unique_ptr<layers::Layer> before,
                                   std::unique_ptr<layers::Layer> after, const void* control)
    : EditorCommand(model, Tr("Change %1 layer").arg(LayerKindName(after->ID))),
      row_(row),
      before_(std::move(before)),
      after_(std::move(after)),
      control_(control) {}

void EditLayerCommand::redo() {
    // A clone goes in so after_ stays with the command for later redos and for merging.
    model_.replaceLayer(row_, after_->Clone());
    // The first time the edit comes from the panel itself, which already shows it (and may be in the middle
    // of the user's typing); a later redo shows it there again.
    if (from_panel_) {
        from_panel_ = false;
        return;
    }
    model_.requestSelection(row_);
}

void EditLayerCommand::undo() {
    model_.replaceLayer(row_, before_->Clone());
    model_.requestSelection(row_);
}

bool EditLayerCommand::mergeWith(const QUndoCommand* other) {
    const auto* next = static_cast<const EditLayerCommand*>(other);
    // QUndoStack merges only commands with the same id(), and only this class returns 1, so the
    // cast holds; a null control never merges. The merged step keeps its own before_ and takes the
    // newest after_.
    if (next->row_ != row_ || next->control_ != control_ || control_ == nullptr) return false;
    after_ = next->after_->Clone();
    return true;
}

ReplaceStackCommand::ReplaceStackCommand(LayerListModel& model, layers::LayerList stack, const QString& text)
    : EditorCommand(model, text), other_(std::move(stack)) {}

void ReplaceStackCommand::redo() {
    // The model hands back the stack it held, which becomes other_, so undo is the same swap
    // again.
    other_ = model_.replaceStack(std::move(other_));
    model_.requestSelection(model_.count() - 1);
}

void ReplaceStackCommand::undo() {
    redo();
}

}  // namespace lumetra::app
