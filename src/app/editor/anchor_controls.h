#pragma once
// The anchored-placement controls the text and image panels share: "Anchored to the photo", its margin and
// its size, both in percent of the photo's shorter side. The panels' nine position buttons choose the anchor.

#include <QWidget>

#include <optional>

#include "core/layers/anchored_placement.h"

class QCheckBox;
class QDoubleSpinBox;

namespace lumetra::app {

class AnchorControls : public QWidget {
    Q_OBJECT
public:
    // sizeCaption names what the size measures ("Line height", "Longer side"); defaultSize is the size a
    // newly anchored layer takes.
    AnchorControls(const QString& sizeCaption, double defaultSize, QWidget* parent = nullptr);

    // Shows a placement (or none) without reporting a change.
    void show(const std::optional<layers::AnchoredPlacement>& placement);
    std::optional<layers::AnchoredPlacement> placement() const { return placement_; }
    void setAnchor(layers::Anchor anchor);
    void setMargin(double percent);

signals:
    void changed();

private:
    void showControls();

    std::optional<layers::AnchoredPlacement> placement_;
    double default_size_;
    QCheckBox* anchored_ = nullptr;
    QDoubleSpinBox* margin_ = nullptr;
    QDoubleSpinBox* size_ = nullptr;
};

}  // namespace lumetra::app
