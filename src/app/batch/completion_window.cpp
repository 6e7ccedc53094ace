#include "app/batch/completion_window.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace lumetra::app {

CompletionWindow::CompletionWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("completionWindow"));
    setWindowTitle(tr("Lumetra Studio"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    written_ = new QLabel(this);
    written_->setObjectName(QStringLiteral("writtenLabel"));
    written_->setWordWrap(true);
    upload_ = new QLabel(this);
    upload_->setObjectName(QStringLiteral("uploadSummaryLabel"));
    upload_->setWordWrap(true);
    skipped_ = new QLabel(this);
    skipped_->setObjectName(QStringLiteral("skippedLabel"));
    skipped_->setWordWrap(true);
    layout->addWidget(written_);
    layout->addWidget(skipped_);
    layout->addWidget(upload_);

    auto* failed_row = new QHBoxLayout;
    failed_ = new QLabel(this);
    failed_->setObjectName(QStringLiteral("failedLabel"));
    details_ = new QToolButton(this);
    details_->setObjectName(QStringLiteral("failureDetailsButton"));
    details_->setText(tr("Details"));
    details_->setCheckable(true);
    details_->setArrowType(Qt::RightArrow);
    details_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    details_->setAccessibleName(tr("Details"));
    failed_row->addWidget(failed_);
    failed_row->addWidget(details_);
    failed_row->addStretch();
    layout->addLayout(failed_row);

    failures_ = new QTreeWidget(this);
    failures_->setObjectName(QStringLiteral("failureList"));
    failures_->setAccessibleName(tr("Failed photos"));
    failures_->setHeaderLabels({tr("File"), tr("Reason")});
    failures_->setRootIsDecorated(false);
    failures_->header()->setStretchLastSection(true);
    failures_->setColumnWidth(0, 150);
    failures_->setVisible(false);
    layout->addWidget(failures_);

    not_processed_ = new QLabel(this);
    not_processed_->setObjectName(QStringLiteral("notProcessedLabel"));
    layout->addWidget(not_processed_);
    layout->addStretch();

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* open = buttons->addButton(tr("Open Output Folder"), QDialogButtonBox::AcceptRole);
    open->setObjectName(QStringLiteral("openOutputFolderButton"));
    open->setDefault(true);
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("closeButton"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(details_, &QToolButton::toggled, this, [this](bool on) {
        details_->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
        failures_->setVisible(on);
        adjustSize();
    });
    setMinimumWidth(480);
    resize(480, 170);
}

void CompletionWindow::setReport(const CompletionReport& report) {
    written_->setText(
        tr("%1 task(s) has been completed, please click the button below to open output folder.").arg(report.written));
    skipped_->setText(tr("%1 existing file(s) kept: skipped.").arg(report.skipped));
    skipped_->setVisible(report.skipped > 0);
    upload_->setText(report.uploadLine);
    upload_->setVisible(!report.uploadLine.isEmpty());
    failures_->clear();
    for (const auto& [name, reason] : report.failures) {
        auto* item = new QTreeWidgetItem(failures_, {name, reason});
        item->setToolTip(1, reason);
    }
    const bool any_failed = !report.failures.isEmpty();
    failed_->setText(tr("%1 image(s) failed.").arg(report.failures.size()));
    failed_->setVisible(any_failed);
    details_->setVisible(any_failed);
    details_->setChecked(false);
    not_processed_->setText(tr("%1 image(s) not processed: the run was stopped.").arg(report.notProcessed));
    not_processed_->setVisible(report.notProcessed > 0);
    adjustSize();
}

QStringList CompletionWindow::shownLines() const {
    QStringList lines;
    for (const QLabel* label : {written_, skipped_, upload_, failed_})
        if (!label->isHidden()) lines << label->text();
    for (int i = 0; i < failures_->topLevelItemCount(); ++i)
        lines << failures_->topLevelItem(i)->text(0) + QStringLiteral(": ") + failures_->topLevelItem(i)->text(1);
    if (!not_processed_->isHidden()) lines << not_processed_->text();
    return lines;
}

}  // namespace lumetra::app
