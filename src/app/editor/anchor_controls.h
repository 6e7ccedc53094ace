#pragma once
// The anchored-placement controls the text and image panels share: "Anchored to the photo", its margin and
// its size, both in percent of the photo's shorter side. The panels' nine position buttons choose the anchor;
// "Auto" leaves it to each photo among the ticked anchors, and the colour controls (which the panel puts in
// its colour row) leave the light or dark colour to each photo.

#include <QWidget>

#include <array>
#include <optional>

#include "core/layers/anchored_placement.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;

namespace lumetra::app {

class ColorSwatch;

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

    // "Auto colour" with its light and dark swatches, for the panel's colour row.
    QWidget* colorControls() const { return color_row_; }
    // The anchor the preview's last draw chose (none without automatic anchors).
    void showChosenAnchor(std::optional<int> anchor);
    // The placement as the preview drew it: with automatic anchors, at the anchor it chose.
    layers::AnchoredPlacement asDrawn(const layers::AnchoredPlacement& placement) const;

signals:
    void changed();

private:
    void showControls();

    std::optional<layers::AnchoredPlacement> placement_;
    double default_size_;
    QCheckBox* anchored_ = nullptr;
    QDoubleSpinBox* margin_ = nullptr;
    QDoubleSpinBox* size_ = nullptr;
    QCheckBox* auto_anchor_ = nullptr;
    std::array<QCheckBox*, layers::kAnchorCount> allowed_{};
    QWidget* allowed_grid_ = nullptr;
    QLabel* chosen_ = nullptr;
    std::optional<layers::Anchor> chosen_anchor_;
    QWidget* color_row_ = nullptr;
    QCheckBox* auto_color_ = nullptr;
    ColorSwatch* light_ = nullptr;
    ColorSwatch* dark_ = nullptr;
};

}  // namespace lumetra::app
