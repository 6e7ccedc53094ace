/*
 * Composes the photo with a cloned layer stack on a QtConcurrent task, then shows the result full
 * screen. While the task runs, a white label and an endless progress bar sit centred on black. The
 * constructor hands the clone to the task through a shared pointer, and the watcher's finished
 * signal calls finished(). finished() stores the image or the error, swaps the busy widgets for
 * the picture and emits composed. Escape, Enter, a right click or a double-click close the dialog;
 * closeEvent emits closed, and then the dialog deletes itself.
 */
#include "app/editor/full_screen_view.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QtConcurrent>

#include "app/common/qt_interop.h"
#include "core/batch/batch_assembly.h"

namespace lumetra::app {

// Every failure comes back as a null image with text in error, and finished() tells success only
// by image.isNull().
FullSizeResult ComposeAtOutputSize(const layers::LayerList& stack, const std::filesystem::path& photo, const layers::PhotoFacts& facts) {
    FullSizeResult out;
    try {
        // The batch's own worker: the same copy of the stack, renderer settings and scaling as a run.
        auto worker = batch::MakeWorkerFactory(stack)();
        // A failed load returns at once with the loader's message, and no composing is tried.
        render::LoadResult loaded = worker->LoadForOutput(photo);
        if (!loaded.ok) {
            out.error = QString::fromStdString(loaded.error);
            return out;
        }
        out.image = ToQImage(
            render::Compose(worker->stack, std::move(loaded.source), worker->OutputComposeOptions(facts)).image);
    } catch (const std::exception& e) {
        out.error = QString::fromUtf8(e.what());
    }
    return out;
}

FullScreenView::FullScreenView(const layers::LayerList& stack, const std::filesystem::path& photo, const layers::PhotoFacts& facts,
                               QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("fullScreenView"));
    setAccessibleName(tr("Full screen"));
    // Closing deletes the dialog, so no pointer to it should be used after closed is emitted.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowModality(Qt::ApplicationModal);
    setCursor(Qt::BusyCursor);

    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    label_ = new QLabel(tr("Composing the photo at full size..."), this);
    label_->setObjectName(QStringLiteral("fullScreenBusyLabel"));
    label_->setAlignment(Qt::AlignCenter);
    QPalette pal = label_->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    label_->setPalette(pal);
    busy_ = new QProgressBar(this);
    busy_->setObjectName(QStringLiteral("fullScreenBusy"));
    busy_->setAccessibleName(tr("Composing"));
    // A 0..0 range makes the bar run without end, since no progress is reported.
    busy_->setRange(0, 0);
    busy_->setMaximumWidth(320);
    layout->addWidget(label_);
    layout->addWidget(busy_, 0, Qt::AlignHCenter);
    layout->addStretch();

    // Connected before setFuture, so a task that is already done still reaches finished().
    connect(&watcher_, &QFutureWatcher<FullSizeResult>::finished, this, &FullScreenView::finished);
    // The task owns its clone through the shared pointer, so the editor's stack can change or go
    // away while it runs.
    auto copy = std::make_shared<layers::LayerList>(stack.Clone());
    watcher_.setFuture(QtConcurrent::run([copy, photo, facts] {
        return ComposeAtOutputSize(*copy, photo, facts);
    }));
}

FullScreenView::~FullScreenView() {
    // The composition keeps its own copies; it finishes by itself and nobody waits for it.
    watcher_.disconnect();
}

void FullScreenView::finished() {
    const FullSizeResult r = watcher_.result();
    done_ = true;
    image_ = r.image;
    error_ = r.error;
    busy_->hide();
    if (image_.isNull()) {
        label_->setText(tr("The photo could not be composed: %1").arg(error_));
    } else {
        label_->hide();
    }
    unsetCursor();
    update();
    emit composed();
}

void FullScreenView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (image_.isNull()) return;
    // Shrunk to the screen when larger, never enlarged; centred.
    const qreal dpr = devicePixelRatioF();
    // Example: a 4000×3000 image at ratio 2 is 2000×1500; a 1920×1080 window scales it to
    // 1440×1080 at (240, 0).
    QSizeF shown = QSizeF(image_.size()) / dpr;
    if (shown.width() > width() || shown.height() > height()) shown.scale(size(), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    // Only an image shown pixel for pixel is drawn unscaled at a whole-number point; any other
    // size is drawn smoothed into the target.
    if (shown.toSize() * dpr == image_.size()) {
        p.drawImage(target.topLeft().toPoint(), image_);
    } else {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, image_);
    }
}

void FullScreenView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FullScreenView::mousePressEvent(QMouseEvent* event) {
    // Other buttons do nothing.
    if (event->button() == Qt::RightButton) close();
}

void FullScreenView::mouseDoubleClickEvent(QMouseEvent*) {
    close();
}

void FullScreenView::closeEvent(QCloseEvent* event) {
    emit closed();
    QDialog::closeEvent(event);
}

}  // namespace lumetra::app
