/*
 * Shows a progress dialog that is not modal and stays on top, and shares a cancel token with a
 * worker. start makes a fresh token, clears the finishing flag and shows the window; setDone moves
 * the bar; finish closes without cancelling. Stop, the close button and Escape (through reject)
 * all go through requestStop, which sets the token and emits stopRequested once per token.
 */
#include "app/common/progress_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/common/window_placement.h"

namespace lumetra::app {

ProgressWindow::ProgressWindow(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("progressWindow"));
    setWindowTitle(tr("Lumetra Studio"));
    resize(474, 161);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("progressBar"));
    bar_->setTextVisible(false);
    bar_->setAccessibleName(tr("Progress"));
    layout->addWidget(bar_);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    stop_ = new QPushButton(tr("Stop"), this);
    stop_->setObjectName(QStringLiteral("stopButton"));
    row->addWidget(stop_);
    layout->addLayout(row);
    connect(stop_, &QPushButton::clicked, this, [this] {
        requestStop();
        close();
    });
}

std::shared_ptr<CancelToken> ProgressWindow::start(const QString& title, int total) {
    token_ = std::make_shared<CancelToken>();
    // A finishing flag left over from the previous run's finish would otherwise keep this run's
    // close button from stopping the work.
    finishing_ = false;
    if (!title.isEmpty()) setWindowTitle(title);
    bar_->setRange(0, total);
    bar_->setValue(0);
    CentreOn(this, parentWidget() ? parentWidget()->window() : nullptr);
    show();
    raise();
    return token_;
}

void ProgressWindow::setDone(int done) { bar_->setValue(done); }

void ProgressWindow::finish() {
    finishing_ = true;
    close();
}

void ProgressWindow::requestStop() {
    // Stop calls close() after requestStop, and closeEvent calls requestStop again; the early
    // return keeps stopRequested to one emission per token.
    if (token_->requested()) return;
    token_->request();
    emit stopRequested();
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
    // The close button stops the work like Stop does; closing at the end of the work does not.
    if (!finishing_) requestStop();
    QDialog::closeEvent(event);
}

void ProgressWindow::reject() {
    if (!finishing_) requestStop();
    QDialog::reject();
}

}  // namespace lumetra::app
