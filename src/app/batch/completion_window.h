#pragma once
// The report at the end of a batch run. Failures come first: how many photos failed, with the list of them
// and why. Then how many photos were written (of how many), the upload line, and how many were not processed
// because the run was stopped. "Open Output Folder" is offered only when the folder holds something, and is
// the main button only when this run wrote something.

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace lumetra::app {

struct CompletionReport {
    int written = 0;
    QList<QPair<QString, QString>> failures;  // file name, reason
    int notProcessed = 0;                     // left after a stop or a cancelled question
    int skipped = 0;                          // existing files kept ("Skip Existing Files")
    QString uploadLine;                       // empty when nothing was uploaded
    bool folderHasFiles = false;              // the output folder holds something to look at
};

class CompletionWindow : public QDialog {
    Q_OBJECT
public:
    explicit CompletionWindow(QWidget* parent = nullptr);

    void setReport(const CompletionReport& report);
    // The lines the window shows, in order (for tests and screen readers).
    QStringList shownLines() const;
    bool openFolderChosen() const { return result() == QDialog::Accepted; }
    // "Open Output Folder" is offered.
    bool offersOpenFolder() const;

private:
    QLabel* failed_;
    QTreeWidget* failures_;
    QLabel* written_;
    QLabel* upload_;
    QLabel* skipped_;
    QLabel* not_processed_;
    QPushButton* open_;
    QPushButton* close_;
};

}  // namespace lumetra::app
