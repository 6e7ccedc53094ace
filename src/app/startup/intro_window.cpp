/*
 * A frameless, always-on-top modal welcome dialog that paints itself entirely by hand: a blue
 * gradient, the program icon, a title, three numbered steps and a hint at the bottom. Any mouse
 * release, or Escape, Return, Enter or Space, accepts it.
 */
#include "app/startup/intro_window.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>

#include "app/common/app_icon.h"

namespace lumetra::app {

IntroWindow::IntroWindow(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("introWindow"));
    setAccessibleName(tr("Introduction"));
    // The size is fixed because paintEvent places everything at absolute pixels; for example, the
    // step text spans x 170 to 890 of the 960.
    setFixedSize(960, 650);
    setModal(true);
}

void IntroWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, height());
    bg.setColorAt(0, QColor(0x3f, 0x8c, 0xcc));
    bg.setColorAt(1, QColor(0x1d, 0x4f, 0x86));
    p.fillRect(rect(), bg);
    AppIcon().paint(&p, QRect(60, 50, 96, 96));
    p.setPen(Qt::white);
    QFont title = font();
    title.setPixelSize(40);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(180, 60, 740, 80), Qt::AlignLeft | Qt::AlignVCenter, tr("Welcome to Lumetra Studio"));
    const QString steps[3] = {tr("Add your photos: files, whole folders, or drop them on the window."),
                              tr("Design the watermark once: text, logo, frame, crop, resize and rename layers."),
                              tr("Run the batch: every photo is written with your watermark.")};
    QFont body = font();
    body.setPixelSize(22);
    for (int i = 0; i < 3; ++i) {
        // Rows are 110 px apart (circles at y 210, 320, 430). Each text box starts 10 px higher
        // with height 76, so its centre (238 for the first) matches the circle's centre (210 +
        // 28).
        const QRect circle(90, 210 + i * 110, 56, 56);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 60));
        p.drawEllipse(circle);
        p.setPen(Qt::white);
        title.setPixelSize(28);
        p.setFont(title);
        p.drawText(circle, Qt::AlignCenter, QString::number(i + 1));
        p.setFont(body);
        p.drawText(QRect(170, 200 + i * 110, 720, 76), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, steps[i]);
    }
    body.setPixelSize(15);
    p.setFont(body);
    p.setPen(QColor(220, 232, 245));
    p.drawText(QRect(0, height() - 50, width() - 30, 30), Qt::AlignRight | Qt::AlignVCenter, tr("Click to start"));
}

// Any button's release accepts.
void IntroWindow::mouseReleaseEvent(QMouseEvent*) { accept(); }

void IntroWindow::keyPressEvent(QKeyEvent* event) {
    // Escape accepts here too, so the dialog never ends rejected through QDialog's own Escape
    // handling.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace lumetra::app
