#include "app/common/message_window.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/common/window_placement.h"

namespace lumetra::app {

QStringList MessageLines(const QString& text) { return text.split(QLatin1Char('\r')); }

MessageWindow::MessageWindow(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("messageWindow"));
    setWindowTitle(tr("Lumetra Studio"));
    auto* layout = new QVBoxLayout(this);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("messageText"));
    text_->setReadOnly(true);
    text_->setFrameShape(QFrame::NoFrame);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text_->setFocusPolicy(Qt::NoFocus);
    text_->viewport()->setAutoFillBackground(false);
    text_->setBackgroundRole(QPalette::Window);
    layout->addWidget(text_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ok_ = new QPushButton(tr("OK"), this);
    ok_->setObjectName(QStringLiteral("okButton"));
    cancel_ = new QPushButton(tr("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    // OK left of Cancel; alone, OK stands where Cancel would.
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, [this] {
        result_ = MessageResult::kOk;
        accept();
    });
    connect(cancel_, &QPushButton::clicked, this, [this] {
        result_ = MessageResult::kCancel;
        reject();
    });
}

void MessageWindow::setMessage(const QString& text, MessageButtons buttons) {
    text_->setPlainText(MessageLines(text).join(QLatin1Char('\n')));
    ok_->setVisible(buttons == MessageButtons::kOkCancel || buttons == MessageButtons::kOkOnly);
    cancel_->setVisible(buttons == MessageButtons::kOkCancel);
    ok_->setDefault(ok_->isVisibleTo(this));
    const QString accessible = MessageLines(text).join(QLatin1Char(' ')).simplified();
    text_->setAccessibleName(accessible);
    setAccessibleDescription(accessible);
    // Room for the text as it wraps, and no more: a one-line message gets a small window, a long one wraps
    // at a comfortable width instead of stretching across the screen.
    const QFontMetrics metrics(text_->font());
    int widest = 0;
    for (const QString& line : MessageLines(text)) widest = std::max(widest, metrics.horizontalAdvance(line));
    const int margins = 2 * int(text_->document()->documentMargin()) + 2 * text_->frameWidth() + 4;
    const int width = std::clamp(widest + margins, 320, 560);
    const QRect wrapped = metrics.boundingRect(QRect(0, 0, width - margins, 10000), Qt::TextWordWrap,
                                               MessageLines(text).join(QLatin1Char('\n')));
    text_->setMinimumWidth(width);
    // One spare line: the text box shows a scroll bar (which narrows it and wraps the text again) as soon as the
    // last line is not wholly inside; longer texts than 400 pixels do scroll.
    text_->setFixedHeight(std::min(wrapped.height() + margins + metrics.lineSpacing(), 400));
}

QStringList MessageWindow::shownLines() const { return text_->toPlainText().split(QLatin1Char('\n')); }

void MessageWindow::showEvent(QShowEvent* event) {
    result_ = MessageResult::kClosed;
    QDialog::showEvent(event);
    if (ok_->isVisible()) ok_->setFocus();
}

void MessageWindow::keyPressEvent(QKeyEvent* event) {
    // Escape is the close button: neither OK nor Cancel.
    if (event->key() == Qt::Key_Escape) {
        result_ = MessageResult::kClosed;
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

MessageResult ShowMessage(QWidget* owner, const QString& text, MessageButtons buttons) {
    MessageWindow window(owner);
    window.setMessage(text, buttons);
    window.adjustSize();
    CentreOn(&window, owner ? owner->window() : nullptr);
    window.exec();
    return window.result();
}

void OpenMessage(QWidget* owner, const QString& text, MessageButtons buttons, std::function<void(MessageResult)> done) {
    auto* window = new MessageWindow(owner);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setMessage(text, buttons);
    window->adjustSize();
    CentreOn(window, owner ? owner->window() : nullptr);
    QObject::connect(window, &QDialog::finished, window, [window, done = std::move(done)](int) {
        if (done) done(window->result());
    });
    window->open();
}

}  // namespace lumetra::app
