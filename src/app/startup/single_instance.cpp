/*
 * Runs the per-user socket handshake. Listen claims the socket unless a live program answers on
 * it. HandOver sends a later start's paths there and waits for a one-byte reply. acceptConnection
 * reads what arrives, decodes it and emits pathsReceived. Paths travel as a QDataStream byte array
 * that holds a magic number, a count and each path, so the receiver can read the whole message in
 * one stream transaction before decoding it.
 */
#include "app/startup/single_instance.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>

#include <unistd.h>

namespace lumetra::app {

namespace {
constexpr quint32 kMagic = 0x4c4d5331;  // "LMS1"
constexpr char kAck = 'A';
}  // namespace

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent), name_(name.isEmpty() ? DefaultName() : std::move(name)) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
}

QString SingleInstance::DefaultName() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists()) return QDir(runtime).filePath(QStringLiteral("lumetra-studio.socket"));
    // Without a runtime folder, the user's id in the name keeps different users' sockets apart.
    return QStringLiteral("lumetra-studio-%1").arg(getuid());
}

QByteArray SingleInstance::Encode(const QByteArrayList& paths) {
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out << kMagic << quint32(paths.size());
    for (const QByteArray& path : paths) out << path;
    // The payload is wrapped once more as a byte array so that its length comes first; the
    // reader's transaction then knows when all of it has arrived.
    QByteArray framed;
    QDataStream frame(&framed, QIODevice::WriteOnly);
    frame << payload;
    return framed;
}

QByteArrayList SingleInstance::Decode(const QByteArray& data, bool* ok) {
    QDataStream in(data);
    quint32 magic = 0, count = 0;
    in >> magic >> count;
    QByteArrayList paths;
    // A wrong magic number, a short stream or a cut-off path makes the whole result empty and *ok
    // false; the caller never gets a partial list.
    bool good = in.status() == QDataStream::Ok && magic == kMagic;
    for (quint32 i = 0; good && i < count; ++i) {
        QByteArray path;
        in >> path;
        good = in.status() == QDataStream::Ok;
        if (good) paths << path;
    }
    if (ok) *ok = good;
    return good ? paths : QByteArrayList();
}

QByteArray SingleInstance::Absolute(const QByteArray& path) {
    if (path.startsWith('/')) return path;
    char buffer[4096];
    // If the working folder cannot be read, or is longer than the buffer, the relative path is
    // sent unchanged.
    if (!getcwd(buffer, sizeof buffer)) return path;
    QByteArray cwd(buffer);
    if (!cwd.endsWith('/')) cwd += '/';
    return cwd + path;
}

bool SingleInstance::HandOver(const QByteArrayList& paths, int timeout_ms) const {
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(timeout_ms)) return false;
    QByteArrayList absolute;
    for (const QByteArray& path : paths) absolute << Absolute(path);
    socket.write(Encode(absolute));
    if (!socket.waitForBytesWritten(timeout_ms)) return false;
    // The running program answers once it has taken the paths.
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(timeout_ms)) return false;
    }
    // Any reply other than the single acknowledgement byte counts as not taken.
    return socket.read(1) == QByteArray(1, kAck);
}

bool SingleInstance::Listen() {
    // A program answering on the socket keeps it. (Listening would not say so: with access options Qt binds
    // in a private folder and renames the socket into place, replacing whatever was there.)
    QLocalSocket probe;
    probe.connectToServer(name_);
    if (probe.waitForConnected(500)) return false;
    // Nobody answers: a socket left behind by a program that crashed, or none at all.
    QLocalServer::removeServer(name_);
    return server_.listen(name_);
}

void SingleInstance::acceptConnection() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        // Each socket deletes itself once the peer disconnects; the server keeps no list of them.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QDataStream in(socket);
            in.startTransaction();
            QByteArray payload;
            in >> payload;
            // Data may arrive in pieces. commitTransaction fails until the whole framed payload is
            // there, and the stream rolls back so the next readyRead starts over from the
            // beginning.
            if (!in.commitTransaction()) return;  // wait for the rest
            bool ok = false;
            const QByteArrayList paths = Decode(payload, &ok);
            // The acknowledgement is sent even when decoding failed, so the later start stops
            // waiting either way; only a valid message is emitted.
            socket->write(QByteArray(1, kAck));
            socket->flush();
            socket->disconnectFromServer();
            if (ok) emit pathsReceived(paths);
        });
    }
}

}  // namespace lumetra::app
