#pragma once
// The question asked when an output file exists: overwrite it and every later clash of the run, write this
// one under a "_CopyN" name, or stop the run. Closing the window stops the run too.

#include <QDialog>

#include "core/batch/batch_run.h"

class QLabel;

namespace lumetra::app {

class SaveCopyWindow : public QDialog {
    Q_OBJECT
public:
    explicit SaveCopyWindow(QWidget* parent = nullptr);

    // The file name of the output that exists.
    void setFileName(const QString& name);
    QString fileName() const;
    batch::ClashAnswer answer() const { return answer_; }

signals:
    void answered(lumetra::batch::ClashAnswer answer);

protected:
    void done(int r) override;

private:
    QLabel* name_;
    batch::ClashAnswer answer_ = batch::ClashAnswer::Cancel;
};

}  // namespace lumetra::app
