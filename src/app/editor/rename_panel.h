#pragma once
// The rename panel: a pattern for the output names ("*" the photo's own name, a run of "#" a counter in
// digits or letters), the counter's start and step, the case option, and the list of every photo's old and
// new name. Its list is computed by the engine from the very settings the rename layer holds, so it shows
// exactly the names the batch run writes.

#include "app/controls/layer_panel.h"
#include "core/batch/photo_list.h"
#include "core/layers/name_layer.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;
class QToolButton;

namespace lumetra::app {

class RenameModel;

class RenamePanel : public LayerPanel {
    Q_OBJECT
public:
    explicit RenamePanel(const batch::PhotoList& photos, QWidget* parent = nullptr);

    layers::LayerKind kind() const override { return layers::kNameLayer; }
    void loadLayer(const layers::Layer& layer) override;
    void applyTo(layers::Layer& layer) const override;
    std::unique_ptr<layers::Layer> makeLayer() const override;

    // Back to the defaults: the first photo's name with "###", numeric counter from 0, step 1, no case change.
    void reset();
    // The photo list changed: the list is computed again.
    void refreshList();
    // Whether the add button is offered (the editor turns it off while the stack has a rename layer).
    void setAddEnabled(bool on);

    RenameModel* model() const { return model_; }
    // The start as the panel holds it: a number, or in letter mode the letters' number (A = 0).
    long long start() const { return start_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void settingsChanged();
    // Shows why the pattern cannot be used, and offers Add only when it can; true when it can.
    bool showPatternProblem();
    void counterModeChanged();
    void validateStart();
    void stepStart(int delta);
    void showStart();
    layers::RenameLayer currentLayer() const;

    const batch::PhotoList& photos_;
    RenameModel* model_;
    QLineEdit* pattern_;
    QLabel* pattern_problem_;
    QLineEdit* ext_pattern_;
    QRadioButton* numeric_;
    QRadioButton* letters_;
    QLineEdit* start_edit_;
    QToolButton* start_up_;
    QToolButton* start_down_;
    QSpinBox* step_;
    QComboBox* case_;
    QTableView* table_;
    QPushButton* add_;
    QPushButton* reset_;
    long long start_ = 0;
    bool add_allowed_ = true;
};

}  // namespace lumetra::app
