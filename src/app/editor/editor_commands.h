#pragma once
// The editor's undo history: every change of the layer stack and of a layer's settings is one of these
// commands on the editor's QUndoStack. Commands refer to layers by their row (the stack's order is only
// changed by commands, so a row names the same layer when the command is undone or redone).

#include <QUndoCommand>
#include <memory>

#include "core/layers/layer_list.h"

namespace lumetra::app {

class LayerListModel;

class EditorCommand : public QUndoCommand {
public:
    // Each command asks the model to select the row it touched (or the row that took its place).
    EditorCommand(LayerListModel& model, const QString& text) : QUndoCommand(text), model_(model) {}

protected:
    LayerListModel& model_;
};

// Adds a layer at the top of the stack.
class AddLayerCommand : public EditorCommand {
public:
    AddLayerCommand(LayerListModel& model, std::unique_ptr<layers::Layer> layer);
    void redo() override;
    void undo() override;

private:
    std::unique_ptr<layers::Layer> layer_;  // held while undone
    int row_;
};

// Deletes the layer of a row.
class DeleteLayerCommand : public EditorCommand {
public:
    DeleteLayerCommand(LayerListModel& model, int row);
    void redo() override;
    void undo() override;

private:
    std::unique_ptr<layers::Layer> layer_;  // held while done
    int row_;
};

// Swaps a row with its neighbour above (−1) or below (+1).
class MoveLayerCommand : public EditorCommand {
public:
    MoveLayerCommand(LayerListModel& model, int row, int step);
    void redo() override;
    void undo() override;

private:
    int row_, other_;
};

// Shows or hides the layer of a row.
class VisibilityCommand : public EditorCommand {
public:
    VisibilityCommand(LayerListModel& model, int row);
    void redo() override;
    void undo() override;

private:
    int row_;
};

// A layer's settings changed (a panel edit or a drag on the canvas): the layer before and after. Consecutive
// edits of the same layer through the same control merge into one step.
class EditLayerCommand : public EditorCommand {
public:
    EditLayerCommand(LayerListModel& model, int row, std::unique_ptr<layers::Layer> before,
                     std::unique_ptr<layers::Layer> after, const void* control);
    void redo() override;
    void undo() override;
    int id() const override { return 1; }
    bool mergeWith(const QUndoCommand* other) override;

private:
    int row_;
    std::unique_ptr<layers::Layer> before_, after_;
    const void* control_;
    bool from_panel_ = true;
};

// A whole new stack (a design imported or opened).
class ReplaceStackCommand : public EditorCommand {
public:
    ReplaceStackCommand(LayerListModel& model, layers::LayerList stack, const QString& text);
    void redo() override;
    void undo() override;

private:
    layers::LayerList other_;
};

}  // namespace lumetra::app
