#pragma once
// The full-screen view of the editor: the current photo composed with a copy of the stack exactly as the
// batch writes it (full size, the batch's scaling, the crop cut), on a worker while a busy indicator shows.
// Large pictures are shrunk to the screen; double-click, the right button, Enter or Escape close it.

#include <QDialog>
#include <QFutureWatcher>
#include <QImage>
#include <filesystem>
#include <optional>

#include "core/layers/layer_list.h"
#include "core/layers/photo_facts.h"

class QLabel;
class QProgressBar;

namespace lumetra::app {

struct FullSizeResult {
    QImage image;
    QString error;
};

// Composes `stack` (a copy is taken now) over the photo at output size, as one batch worker would. Safe to
// run on any thread.
FullSizeResult ComposeAtOutputSize(const layers::LayerList& stack, const std::filesystem::path& photo, const layers::PhotoFacts& facts);

class FullScreenView : public QDialog {
    Q_OBJECT
public:
    FullScreenView(const layers::LayerList& stack, const std::filesystem::path& photo, const layers::PhotoFacts& facts,
                   QWidget* parent = nullptr);
    ~FullScreenView() override;

    // The composition has not come back yet.
    bool composing() const { return !done_; }
    const QImage& image() const { return image_; }

signals:
    void composed();
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void finished();

    QFutureWatcher<FullSizeResult> watcher_;
    QImage image_;
    QString error_;
    bool done_ = false;
    QProgressBar* busy_;
    QLabel* label_;
};

}  // namespace lumetra::app
