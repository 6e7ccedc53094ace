#pragma once
// The progress window of long loops: a bar and a Stop button. The loop runs on a worker that reads the
// cancel token before each item; Stop and the close button set it and close the window.

#include <QDialog>

#include <atomic>
#include <memory>

class QProgressBar;
class QPushButton;

namespace lumetra::app {

// Read by the worker before each item; set by the window's buttons.
class CancelToken {
public:
    bool requested() const { return requested_.load(std::memory_order_acquire); }
    void request() { requested_.store(true, std::memory_order_release); }

private:
    std::atomic<bool> requested_{false};
};

class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget* owner = nullptr);

    // Shows the window (not modal, on top, centred on its owner) for `total` items and returns the token the
    // worker reads. Every start hands out a fresh token.
    std::shared_ptr<CancelToken> start(const QString& title, int total);
    const std::shared_ptr<CancelToken>& token() const { return token_; }

public slots:
    // Number of items done; called through a queued connection from the worker's signals.
    void setDone(int done);
    // The work ended: closes the window without setting the token.
    void finish();

signals:
    void stopRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void requestStop();

    QProgressBar* bar_;
    QPushButton* stop_;
    std::shared_ptr<CancelToken> token_ = std::make_shared<CancelToken>();
    bool finishing_ = false;
};

}  // namespace lumetra::app
