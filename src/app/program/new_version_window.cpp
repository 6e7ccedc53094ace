/*
 * Lays out a dialog with a bold heading, a read-only box for release notes, and OK and Close
 * buttons. The caller fills it after construction through setNotes and setDownloadAddress. OK
 * reads the address only when clicked, so an address set any time before the click is used.
 */
#include "app/program/new_version_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/common/app_context.h"

namespace lumetra::app {

NewVersionWindow::NewVersionWindow(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("newVersionWindow"));
    setWindowTitle(tr("New version available"));
    resize(650, 400);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(tr("A new version of Lumetra Studio is available."), this);
    title->setObjectName(QStringLiteral("newVersionTitle"));
    QFont f = title->font();
    f.setBold(true);
    // 1.3 times the default point size, so 10 pt becomes 13 pt.
    f.setPointSizeF(f.pointSizeF() * 1.3);
    title->setFont(f);
    layout->addWidget(title);
    notes_ = new QPlainTextEdit(this);
    notes_->setObjectName(QStringLiteral("notesEdit"));
    notes_->setAccessibleName(tr("Release notes"));
    notes_->setReadOnly(true);
    // Lets the user select text with the mouse to copy it; the notes still cannot be edited.
    notes_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Stretch 1: the notes box takes all the extra height when the window grows.
    layout->addWidget(notes_, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    row->addWidget(ok);
    row->addWidget(close);
    layout->addLayout(row);
    // OK opens the download page and keeps the window; only the close button closes it.
    connect(ok, &QPushButton::clicked, this, [this] {
        // With no address set, OK does nothing.
        if (!download_.isEmpty()) OpenWebAddress(download_, this);
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Focus starts on OK, so Space presses it as well as Enter.
    ok->setFocus();
}

void NewVersionWindow::setNotes(const QString& notes) { notes_->setPlainText(notes); }
QString NewVersionWindow::notes() const { return notes_->toPlainText(); }

}  // namespace lumetra::app
