#pragma once
// The splash shown while the program starts: our picture fading in, held, fading out; a click cuts it short.

#include <QBasicTimer>
#include <QImage>
#include <QWidget>

#include "app/startup/splash_fade.h"

namespace lumetra::app {

class SplashWindow : public QWidget {
    Q_OBJECT
public:
    SplashWindow();

    // The picture: drawn in code (see splash_window.cpp).
    static QImage Picture(qreal device_ratio);
    const SplashFade& fade() const { return fade_; }
    int shownAlpha() const { return shown_alpha_; }

signals:
    void finished();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void apply(const SplashFade::Effect& effect);
    void syncTimers();

    QImage picture_;
    SplashFade fade_;
    QBasicTimer fade_timer_;
    QBasicTimer hold_timer_;
    int shown_alpha_ = 0;
    bool cursor_set_ = false;
};

}  // namespace lumetra::app
