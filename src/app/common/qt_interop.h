#pragma once
// Where the desktop program meets the engine: pictures, colours and paths cross between Qt and the engine
// here and nowhere else. The engine's rows are BGR, 3 bytes a pixel (QImage::Format_BGR888); its colours are
// 0x00BBGGRR; its paths keep every byte the file system allows.

#include <QColor>
#include <QImage>
#include <QString>

#include <filesystem>
#include <string>

#include "core/imaging/color.h"
#include "core/imaging/bitmap.h"

namespace lumetra::app {

// A picture as a QImage with its own copy of the pixels (null for an empty picture).
QImage ToQImage(const Bitmap& picture);
// A picture handed over without a copy: the QImage owns the buffer and frees it with its last copy.
QImage ToQImage(Bitmap&& picture);
// A QImage over the picture's own rows, no copy: valid only while `picture` lives unchanged. For a copy of
// part of it or a conversion that makes its own pixels.
QImage WrapAsQImage(const Bitmap& picture);

QColor ToQColor(Color c);
Color FromQColor(const QColor& c);

QString ToQString(const std::filesystem::path& path);
std::filesystem::path ToPath(const QString& path);
// A file name or path the engine keeps as a string of the file system's bytes.
QString FromFileName(const std::string& name);
std::string ToFileName(const QString& name);

}  // namespace lumetra::app
