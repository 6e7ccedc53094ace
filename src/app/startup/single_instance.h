#pragma once
// One running desktop program per user. The first start listens on a local socket named after the user; a
// later start connects to it, hands over its files and folders (absolute paths) and ends. A socket left
// behind by a program that crashed is removed so the next start can listen again.

#include <QLocalServer>
#include <QObject>
#include <QByteArrayList>

namespace lumetra::app {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `name`: the socket's name; empty for the user's own (DefaultName()).
    explicit SingleInstance(QString name = {}, QObject* parent = nullptr);

    // The socket of this user: in $XDG_RUNTIME_DIR when set (private to the user), else a name with the
    // user's id (Qt puts it in the temporary folder).
    static QString DefaultName();

    // Hands `paths` (file names as the system gives them, any bytes; relative ones are made absolute) to a
    // running program. True when one took them (this start should then end).
    bool HandOver(const QByteArrayList& paths, int timeout_ms = 1500) const;

    // Starts listening, first removing a socket nobody answers on. False when another program listens.
    bool Listen();

    const QString& name() const { return name_; }

    // Paths as they cross between processes: absolute, any bytes the file system allows.
    static QByteArray Encode(const QByteArrayList& paths);
    static QByteArrayList Decode(const QByteArray& data, bool* ok = nullptr);
    static QByteArray Absolute(const QByteArray& path);

signals:
    // A later start handed over these paths (possibly none).
    void pathsReceived(const QByteArrayList& paths);

private:
    void acceptConnection();

    QString name_;
    QLocalServer server_;
};

}  // namespace lumetra::app
