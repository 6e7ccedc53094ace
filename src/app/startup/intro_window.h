#pragma once
// The introduction shown the first time the editor opens after an installation that asked for it: one
// picture, frameless and on top; a click anywhere (or a key) closes it.

#include <QDialog>

namespace lumetra::app {

class IntroWindow : public QDialog {
    Q_OBJECT
public:
    explicit IntroWindow(QWidget* owner = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace lumetra::app
