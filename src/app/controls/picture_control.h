#pragma once
// A picture that reports the pointer entering and leaving it and can be pressed like a button (the editor's
// view and layer buttons). Without a caption its hint is its accessible name.

#include <QAbstractButton>
#include <QPixmap>

namespace lumetra::app {

class PictureControl : public QAbstractButton {
    Q_OBJECT
public:
    explicit PictureControl(QWidget* parent = nullptr);

    void setPicture(const QPixmap& picture);
    const QPixmap& picture() const { return picture_; }
    void setHint(const QString& hint);

    QSize sizeHint() const override;

signals:
    void entered();
    void left();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPixmap picture_;
};

}  // namespace lumetra::app
