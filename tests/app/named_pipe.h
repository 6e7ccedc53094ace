#pragma once
// Named pipes for widget tests: a read of one blocks until ReleasePipe gives it a writer, which is how a
// slow disk or a dead network mount looks to the program.

#include <QFile>
#include <QString>
#include <QTest>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

inline QString MakePipe(const QString& path) {
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0) qFatal("mkfifo failed");
    return path;
}

// Lets the blocked reader of `path` go on: it may see a few bytes that are no picture, then the end. (The
// reader may also give up on the pipe before anything is written: that is no failure here.)
inline bool ReleasePipe(const QString& path) {
    std::signal(SIGPIPE, SIG_IGN);
    int fd = -1;
    // Opening for writing without blocking succeeds once the reader is there.
    if (!QTest::qWaitFor(
            [&] { return (fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK)) >= 0; }, 5000))
        return false;
    [[maybe_unused]] const ssize_t written = ::write(fd, "no picture", 10);
    ::close(fd);
    return true;
}
