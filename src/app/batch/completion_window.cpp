/*
 * A report dialog built once and refilled for each run by setReport. Each line is shown only when
 * it has something to say: the failure heading and list, skipped files, the upload summary and
 * photos not processed; the written line is always set. The Open button appears only when the
 * folder holds files, and it is the default only when this run wrote something. offersOpenFolder
 * and shownLines read back what is visible, and accepting the dialog is the Open button's signal
 * to its owner.
 */
#include "app/batch/completion_window.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace lumetra::app {

namespace {

QString Photos(int n) {
    // Zero takes the plural form, e.g. "0 photos".
    return n == 1 ? CompletionWindow::tr("1 photo") : CompletionWindow::tr("%1 photos").arg(n);
}

}  // namespace

CompletionWindow::CompletionWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("completionWindow"));
    setWindowTitle(tr("Lumetra Studio"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    failed_ = new QLabel(this);
    failed_->setObjectName(QStringLiteral("failedLabel"));
    layout->addWidget(failed_);
    failures_ = new QTreeWidget(this);
    failures_->setObjectName(QStringLiteral("failureList"));
    failures_->setAccessibleName(tr("Failed photos"));
    failures_->setHeaderLabels({tr("File"), tr("Reason")});
    failures_->setRootIsDecorated(false);
    failures_->header()->setStretchLastSection(true);
    failures_->setColumnWidth(0, 150);
    layout->addWidget(failures_);

    written_ = new QLabel(this);
    written_->setObjectName(QStringLiteral("writtenLabel"));
    written_->setWordWrap(true);
    upload_ = new QLabel(this);
    upload_->setObjectName(QStringLiteral("uploadSummaryLabel"));
    upload_->setWordWrap(true);
    skipped_ = new QLabel(this);
    skipped_->setObjectName(QStringLiteral("skippedLabel"));
    skipped_->setWordWrap(true);
    not_processed_ = new QLabel(this);
    not_processed_->setObjectName(QStringLiteral("notProcessedLabel"));
    layout->addWidget(written_);
    layout->addWidget(skipped_);
    layout->addWidget(upload_);
    layout->addWidget(not_processed_);
    layout->addStretch();

    auto* buttons = new QDialogButtonBox(this);
    open_ = buttons->addButton(tr("Open Output Folder"), QDialogButtonBox::AcceptRole);
    open_->setObjectName(QStringLiteral("openOutputFolderButton"));
    close_ = buttons->addButton(QDialogButtonBox::Close);
    close_->setObjectName(QStringLiteral("closeButton"));
    layout->addWidget(buttons);
    // The AcceptRole Open button leads to accepted(); the Close button leads to rejected().
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setMinimumWidth(480);
    resize(480, 170);
}

void CompletionWindow::setReport(const CompletionReport& report) {
    const int failed = int(report.failures.size());
    failed_->setText(failed == 1 ? tr("1 photo failed:") : tr("%1 photos failed:").arg(failed));
    failed_->setVisible(failed > 0);
    failures_->clear();
    for (const auto& [name, reason] : report.failures) {
        auto* item = new QTreeWidgetItem(failures_, {name, reason});
        item->setToolTip(1, reason);
    }
    failures_->setVisible(failed > 0);

    // The total counts every photo in the report: 7 written, 2 failed, 1 not processed and 0
    // skipped gives "7 of 10 photos written."
    const int total = report.written + failed + report.notProcessed + report.skipped;
    written_->setText(report.written == 0 ? tr("No photo was written.")
                                          : tr("%1 of %2 written.").arg(report.written).arg(Photos(total)));
    skipped_->setText(report.skipped == 1 ? tr("1 existing file was kept (skipped).")
                                          : tr("%1 existing files were kept (skipped).").arg(report.skipped));
    skipped_->setVisible(report.skipped > 0);
    upload_->setText(report.uploadLine);
    upload_->setVisible(!report.uploadLine.isEmpty());
    not_processed_->setText(report.notProcessed == 1
                                ? tr("1 photo was not processed: the run was stopped.")
                                : tr("%1 photos were not processed: the run was stopped.").arg(report.notProcessed));
    not_processed_->setVisible(report.notProcessed > 0);

    // The folder is offered only when there is something in it to see; it is the main button only when this
    // run put something there.
    open_->setVisible(report.folderHasFiles);
    // A run that only kept existing files still offers the folder, but Close stays the default.
    const bool open_first = report.folderHasFiles && report.written > 0;
    open_->setDefault(open_first);
    close_->setDefault(!open_first);
    // The dialog is resized to the lines now visible.
    adjustSize();
}

// isHidden reflects the button's own state, so the answer holds while the dialog itself is not
// shown.
bool CompletionWindow::offersOpenFolder() const { return !open_->isHidden(); }

QStringList CompletionWindow::shownLines() const {
    QStringList lines;
    // Lines come in layout order: failure heading, each failure as "name: reason", then written,
    // skipped, upload and not processed.
    if (!failed_->isHidden()) lines << failed_->text();
    for (int i = 0; i < failures_->topLevelItemCount(); ++i)
        lines << failures_->topLevelItem(i)->text(0) + QStringLiteral(": ") + failures_->topLevelItem(i)->text(1);
    for (const QLabel* label : {written_, skipped_, upload_, not_processed_})
        if (!label->isHidden()) lines << label->text();
    return lines;
}

}  // namespace lumetra::app
