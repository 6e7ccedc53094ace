/*
 * Shows a splash picture rendered once at construction and drives its opacity from a SplashFade.
 * showEvent starts the fade. Each timer or mouse event goes through apply, which repaints at the
 * alpha the fade returns. syncTimers then starts or stops the two QBasicTimers to match the fade's
 * running flags. Closing stops both timers, restores the cursor and emits finished.
 */
#include "app/startup/splash_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimerEvent>

#include "app/common/app_icon.h"
#include "core/platform/update_check.h"

namespace lumetra::app {

namespace {
constexpr int kWidth = 520, kHeight = 300;
}

SplashWindow::SplashWindow()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("splashWindow"));
    setAccessibleName(tr("Lumetra Studio"));
    // The translucent background lets whatever lies beneath show through the image's transparent
    // corners, outside the rounded rectangle.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    // The picture is rendered at the window's pixel ratio so it stays sharp on dense screens: at
    // ratio 2 the image is 1040×600 pixels.
    picture_ = Picture(devicePixelRatioF());
    setFixedSize(kWidth, kHeight);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Centred on the primary screen: on a 1920×1080 screen at 0,0 the window goes to 700,390.
        move(area.left() + area.width() / 2 - kWidth / 2, area.top() + area.height() / 2 - kHeight / 2);
    }
}

QImage SplashWindow::Picture(qreal device_ratio) {
    QImage image(QSize(kWidth, kHeight) * device_ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(device_ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, kHeight);
    bg.setColorAt(0, QColor(0x3f, 0x8c, 0xcc));
    bg.setColorAt(1, QColor(0x1d, 0x4f, 0x86));
    QPainterPath shape;
    // Inset by half a pixel so that the antialiased edge lies inside the image.
    shape.addRoundedRect(QRectF(0.5, 0.5, kWidth - 1, kHeight - 1), 14, 14);
    p.fillPath(shape, bg);
    AppIcon().paint(&p, QRect(36, 86, 128, 128));
    p.setPen(Qt::white);
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(32);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(184, 96, kWidth - 200, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Lumetra Studio"));
    QFont sub(QStringLiteral("DejaVu Sans"));
    sub.setPixelSize(16);
    p.setFont(sub);
    p.setPen(QColor(230, 240, 250));
    p.drawText(QRect(186, 150, kWidth - 200, 60), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QApplication::translate("lumetra::app::SplashWindow", "Watermarks for your photographs, in batch"));
    p.setPen(QColor(200, 220, 240));
    p.drawText(QRect(0, kHeight - 36, kWidth - 20, 24), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("%1").arg(QString::fromLatin1(platform::kProgramVersion.data(),
                                                            int(platform::kProgramVersion.size()))));
    return image;
}

void SplashWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // QApplication stacks override cursors, so the wait cursor is set only once here and restored
    // once in closeEvent.
    if (!cursor_set_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cursor_set_ = true;
    }
    fade_.Start();
    shown_alpha_ = 0;
    syncTimers();
}

void SplashWindow::apply(const SplashFade::Effect& effect) {
    if (effect.draw) {
        shown_alpha_ = effect.alpha;
        update();
    }
    syncTimers();
    if (effect.close) close();
}

void SplashWindow::syncTimers() {
    // Each timer follows its phase: it is started when that phase runs and the timer is not
    // already active, and stopped otherwise.
    if (fade_.fadeRunning() && !fade_timer_.isActive()) fade_timer_.start(SplashFade::kTickMs, this);
    if (!fade_.fadeRunning()) fade_timer_.stop();
    if (fade_.holdRunning() && !hold_timer_.isActive()) hold_timer_.start(SplashFade::kHoldMs, this);
    if (!fade_.holdRunning()) hold_timer_.stop();
}

void SplashWindow::timerEvent(QTimerEvent* event) {
    if (event->timerId() == fade_timer_.timerId()) {
        apply(fade_.Tick());
    } else if (event->timerId() == hold_timer_.timerId()) {
        // A QBasicTimer repeats, so the hold timer is stopped first and fires only once.
        hold_timer_.stop();
        fade_.HoldElapsed();
        syncTimers();
    }
}

void SplashWindow::mousePressEvent(QMouseEvent*) { apply(fade_.Click()); }
void SplashWindow::mouseReleaseEvent(QMouseEvent*) { apply(fade_.Click()); }

void SplashWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setOpacity(shown_alpha_ / 255.0);
    p.drawImage(QPointF(0, 0), picture_);
}

void SplashWindow::closeEvent(QCloseEvent* event) {
    fade_timer_.stop();
    hold_timer_.stop();
    if (cursor_set_) {
        QApplication::restoreOverrideCursor();
        cursor_set_ = false;
    }
    QWidget::closeEvent(event);
    emit finished();
}

}  // namespace lumetra::app
