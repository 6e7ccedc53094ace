#pragma once
// The report at the end of a batch run: how many pictures were written, which photos failed and why (in a
// list that opens on demand), how many were not processed because the run was stopped, and the upload line.
// Its first button opens the output folder.

#include <QDialog>
#include <QStringList>

class QLabel;
class QToolButton;
class QTreeWidget;

namespace lumetra::app {

struct CompletionReport {
    int written = 0;
    QList<QPair<QString, QString>> failures;  // file name, reason
    int notProcessed = 0;                     // left after a stop or a cancelled question
    int skipped = 0;                          // existing files kept ("Skip Existing Files")
    QString uploadLine;                       // empty when nothing was uploaded
};

class CompletionWindow : public QDialog {
    Q_OBJECT
public:
    explicit CompletionWindow(QWidget* parent = nullptr);

    void setReport(const CompletionReport& report);
    // The lines the window shows, in order (for tests and screen readers).
    QStringList shownLines() const;
    bool openFolderChosen() const { return result() == QDialog::Accepted; }

private:
    QLabel* written_;
    QLabel* upload_;
    QLabel* skipped_;
    QLabel* failed_;
    QToolButton* details_;
    QTreeWidget* failures_;
    QLabel* not_processed_;
};

}  // namespace lumetra::app
