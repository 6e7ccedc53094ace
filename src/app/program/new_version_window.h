#pragma once
// Shown when the update check finds a newer version: its release notes, and OK, which opens the installer's
// download page in the browser and leaves the window open. Nothing downloaded is ever run by the program.

#include <QDialog>
#include <QUrl>

class QPlainTextEdit;

namespace lumetra::app {

class NewVersionWindow : public QDialog {
    Q_OBJECT
public:
    explicit NewVersionWindow(QWidget* owner = nullptr);

    void setNotes(const QString& notes);
    QString notes() const;
    void setDownloadAddress(const QUrl& url) { download_ = url; }

private:
    QPlainTextEdit* notes_;
    QUrl download_;
};

}  // namespace lumetra::app
