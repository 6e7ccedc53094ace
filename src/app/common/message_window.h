#pragma once
// The program's message and question window: a text whose carriage returns start new lines, with OK and
// Cancel, OK alone, or only the window's own close button. The answer tells the three ways out apart.

#include <QDialog>
#include <QStringList>

#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace lumetra::app {

enum class MessageResult { kOk, kCancel, kClosed };
enum class MessageButtons { kOkCancel = 0, kOkOnly = 1, kCloseOnly = 2 };

// The lines of a message: each carriage return ends one (and is dropped); the rest after the last one is
// the last line, empty when the text ends in a carriage return.
QStringList MessageLines(const QString& text);

class MessageWindow : public QDialog {
    Q_OBJECT
public:
    explicit MessageWindow(QWidget* owner = nullptr);

    void setMessage(const QString& text, MessageButtons buttons);
    MessageResult result() const { return result_; }
    QStringList shownLines() const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPlainTextEdit* text_;
    QPushButton* ok_;
    QPushButton* cancel_;
    MessageResult result_ = MessageResult::kClosed;
};

// Shows a message modally, centred on `owner`, and returns how it was left.
MessageResult ShowMessage(QWidget* owner, const QString& text, MessageButtons buttons = MessageButtons::kOkOnly);

// The same without waiting: the window is modal to its owner and `done` runs with the answer when it closes.
void OpenMessage(QWidget* owner, const QString& text, MessageButtons buttons,
                 std::function<void(MessageResult)> done = {});

}  // namespace lumetra::app
