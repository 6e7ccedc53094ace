/*
 * Asks for one existing picture file through a file dialog that does not block and deletes itself
 * on close, and passes the picked path to `chosen`.
 */
#include "app/common/picture_choice.h"

#include <QFileDialog>

namespace lumetra::app {

void OpenPictureFile(QWidget* owner, const QString& filter, std::function<void(const QString& path)> chosen) {
    auto* dialog = new QFileDialog(owner, QObject::tr("Choose a logo"));
    dialog->setObjectName(QStringLiteral("pictureFileDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters({filter, QObject::tr("All files (*)")});
    // With `owner` as the connection's context, the answer is dropped if the owner goes first; an
    // empty path never reaches `chosen`.
    QObject::connect(dialog, &QFileDialog::fileSelected, owner, [chosen](const QString& path) {
        if (!path.isEmpty()) chosen(path);
    });
    dialog->open();
}

}  // namespace lumetra::app
