#pragma once
// The EXIF window: the file information and the EXIF fields of one photo in a two-column table (name,
// value), followed by every other EXIF entry the file holds; values are shown with their meanings (flash,
// metering, exposure as 1/N s, aperture as f/N, GPS in decimal degrees). Rows whose name ends in "*" are
// read-only; the others can be edited, and OK writes the changed fields back into the JPEG without touching
// its picture. Reading and writing run on workers.

#include <QDialog>
#include <QString>
#include <QStringList>

#include "core/source_edit/exif_editor.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace lumetra::app {

class ExifWindow : public QDialog {
    Q_OBJECT
public:
    explicit ExifWindow(QWidget* owner = nullptr);

    // Reads the photo's file information and EXIF data on a worker; the table fills when they arrive
    // (loaded). A file that cannot be read shows the reader's message and closes the window.
    void readPhoto(const QString& path);

    const QString& path() const { return path_; }
    QTableWidget* table() const { return table_; }
    QPushButton* okButton() const { return ok_; }

    // The user's locale for numbers.
    static source_edit::NumberFormat LocaleNumbers();

signals:
    void loaded();
    // The changed fields were written into the file.
    void written(const QString& path);
    // A write was refused; the window stays open.
    void writeFailed(const QString& message);

public slots:
    // OK: writes the changed fields, then closes. A refusal shows the engine's message and keeps the window.
    void accept() override;

private:
    void fill(const source_edit::ExifParameters& parameters);
    // Wide enough for the names and values without scrolling sideways, within the screen.
    void fitToRows();
    source_edit::ExifParameters edited() const;

    QString path_;
    source_edit::ExifParameters parameters_;
    // What each editable row showed when filled: a cell still showing it keeps the row's value as read.
    QStringList shown_values_;
    QTableWidget* table_;
    QLabel* read_only_label_;
    QLabel* editable_label_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

// Opens the EXIF window of a photo, window-modal to `owner` and centred on it; it deletes itself when closed.
ExifWindow* OpenExifWindow(QWidget* owner, const QString& path);

}  // namespace lumetra::app
