// Draws an SVG as square PNGs: render_icon SVG OUT_DIR SIZE... writes OUT_DIR/SIZE/<name>.png.

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv) {
    // Built before the argument check because it removes Qt's own options from argc and argv, so
    // the count below sees only the tool's arguments.
    QGuiApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: render_icon SVG OUT_DIR SIZE...\n");
        return 2;
    }
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "render_icon: cannot read %s\n", argv[1]);
        return 1;
    }
    // completeBaseName drops only the last suffix, so "app.icon.svg" gives "app.icon.png".
    const QString name = QFileInfo(QString::fromLocal8Bit(argv[1])).completeBaseName() + QStringLiteral(".png");
    for (int i = 3; i < argc; ++i) {
        const int size = QString::fromLocal8Bit(argv[i]).toInt();
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        svg.render(&painter);
        painter.end();
        const QString dir = QString::fromLocal8Bit(argv[2]) + QLatin1Char('/') + QString::number(size);
        QDir().mkpath(dir);
        // A failed save ends the tool with 1, and the sizes already written stay in place.
        if (!image.save(dir + QLatin1Char('/') + name)) return 1;
    }
    return 0;
}
