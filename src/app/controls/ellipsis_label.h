#pragma once
// A one-line label that cuts its text with an ellipsis when it does not fit, left aligned or centred.

#include <QWidget>

namespace lumetra::app {

class EllipsisLabel : public QWidget {
    Q_OBJECT
public:
    explicit EllipsisLabel(const QString& text = {}, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    void setCentered(bool on) { centered_ = on; update(); }
    bool centered() const { return centered_; }
    // The text as it is drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    bool centered_ = false;
};

}  // namespace lumetra::app
