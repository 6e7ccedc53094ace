/*
 * Converts pictures, colours and paths between the engine's types and Qt's. Pictures either share
 * or copy the BGR rows, using RowInc as the line stride. Paths and file names go through
 * QFile::encodeName and decodeName.
 */
#include "app/common/qt_interop.h"

#include <QByteArray>
#include <QFile>

namespace lumetra::app {

QImage WrapAsQImage(const Bitmap& picture) {
    if (picture.empty()) return {};
    return QImage(picture.Bits, picture.Width, picture.Height, picture.RowInc, QImage::Format_BGR888);
}

// Copying the wrapped image detaches it from the bitmap's rows, so the result outlives `picture`.
QImage ToQImage(const Bitmap& picture) { return WrapAsQImage(picture).copy(); }

QImage ToQImage(Bitmap&& picture) {
    if (picture.empty()) return {};
    // The bitmap moves to the heap so its buffer stays put; QImage's cleanup function deletes it
    // when the last image sharing the data is gone.
    auto* owned = new Bitmap(std::move(picture));
    return QImage(
        owned->Bits, owned->Width, owned->Height, owned->RowInc, QImage::Format_BGR888,
        [](void* p) { delete static_cast<Bitmap*>(p); }, owned);
}

QColor ToQColor(Color c) {
    const auto v = static_cast<uint32_t>(c);
    // Red sits in the low byte: 0x00332211 gives red 0x11, green 0x22, blue 0x33.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

Color FromQColor(const QColor& c) { return RGBColor(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())); }

QString ToQString(const std::filesystem::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.native())); }

std::filesystem::path ToPath(const QString& path) { return std::filesystem::path(QFile::encodeName(path).toStdString()); }

QString FromFileName(const std::string& name) { return QFile::decodeName(QByteArray::fromStdString(name)); }

std::string ToFileName(const QString& name) { return QFile::encodeName(name).toStdString(); }

}  // namespace lumetra::app
