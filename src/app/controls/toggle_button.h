#pragma once
// A picture button that stays down: the editor's panel tabs and the text style toggles. Its "down" state is
// the checked state of the button (toggled by a click, Space or Enter). Under its owner's control it does
// not react to the pointer itself: a click only reports itself, and the owner sets the state.

#include "app/controls/picture_button.h"

namespace lumetra::app {

class ToggleButton : public PictureButton {
    Q_OBJECT
public:
    explicit ToggleButton(QWidget* parent = nullptr);

    // When on, the button leaves its state and look to its owner (setChecked).
    void setOwnerControlled(bool on) { owner_controlled_ = on; }
    bool ownerControlled() const { return owner_controlled_; }

protected:
    int restingFrame() const override;
    bool followsPointer() const override { return !owner_controlled_; }
    void nextCheckState() override;
    void checkStateSet() override;
    void drawCaption(QPainter& painter) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool owner_controlled_ = false;
    bool lit_ = false;  // caption drawn bright: pointer over it or pressed
};

}  // namespace lumetra::app
