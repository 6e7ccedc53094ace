/*
 * Builds the clash question as a modal dialog with four buttons. Each of the first three buttons
 * records its ClashAnswer and accepts; Cancel rejects. done() is the single exit: it turns any
 * rejection into Cancel and then emits answered with the stored answer, so a caller can read
 * answer() after the dialog ends or listen to the signal. setFileName also resets the answer, so
 * it belongs before each showing.
 */
#include "app/batch/save_copy_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumetra::app {

SaveCopyWindow::SaveCopyWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("saveCopyWindow"));
    setWindowTitle(tr("Save as Copy"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* question = new QLabel(tr("The output file already exists:"), this);
    name_ = new QLabel(this);
    name_->setObjectName(QStringLiteral("clashFileLabel"));
    name_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = name_->font();
    bold.setBold(true);
    name_->setFont(bold);
    layout->addWidget(question);
    layout->addWidget(name_);
    layout->addSpacing(8);

    auto* buttons = new QHBoxLayout;
    auto* overwrite = new QPushButton(tr("Overwrite All"), this);
    overwrite->setObjectName(QStringLiteral("overwriteAllButton"));
    overwrite->setToolTip(tr("Replace this file and every later one of this run without asking"));
    auto* copy = new QPushButton(tr("Save as Copy"), this);
    copy->setObjectName(QStringLiteral("saveAsCopyButton"));
    copy->setToolTip(tr("Write this picture under a new name ending in _Copy and a number"));
    // Save as Copy is the default button, so Enter picks it rather than overwriting files or
    // stopping the run.
    copy->setDefault(true);
    auto* skip = new QPushButton(tr("Skip Existing Files"), this);
    skip->setObjectName(QStringLiteral("skipExistingButton"));
    skip->setToolTip(tr("Leave this file and every later existing one as they are, and write the others"));
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelRunButton"));
    cancel->setToolTip(tr("Stop the run; this picture is not written"));
    buttons->addStretch();
    buttons->addWidget(overwrite);
    buttons->addWidget(copy);
    buttons->addWidget(skip);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // Each answer button stores its choice before accept(), because done() reads answer_ when it
    // emits answered.
    connect(overwrite, &QPushButton::clicked, this, [this] {
        answer_ = batch::ClashAnswer::OverwriteAll;
        accept();
    });
    connect(copy, &QPushButton::clicked, this, [this] {
        answer_ = batch::ClashAnswer::SaveAsCopy;
        accept();
    });
    connect(skip, &QPushButton::clicked, this, [this] {
        answer_ = batch::ClashAnswer::SkipAll;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void SaveCopyWindow::setFileName(const QString& name) {
    name_->setText(name);
    // Resetting to Cancel keeps the answer to an earlier clash from carrying over when this one
    // ends without a button press.
    answer_ = batch::ClashAnswer::Cancel;
}

QString SaveCopyWindow::fileName() const { return name_->text(); }

void SaveCopyWindow::done(int r) {
    // Cancel, Escape and the close button all stop the run.
    if (r == QDialog::Rejected) answer_ = batch::ClashAnswer::Cancel;
    QDialog::done(r);
    // Emitted after QDialog::done, so the window is already hidden when listeners react to the
    // answer.
    emit answered(answer_);
}

}  // namespace lumetra::app
