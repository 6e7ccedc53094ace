#pragma once
// Reading files and decoding pictures away from the UI thread. A read runs on a worker of FileReadPool();
// its outcome comes back through a queued call on the receiver's thread, and not at all when the receiver
// is gone by then. A newer read of the same kind supersedes an older one still running: the older outcome
// is dropped, so a window never shows a stale picture. A failed read reports its message once.

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <functional>
#include <memory>
#include <utility>

class QThreadPool;

namespace lumetra::app {

// The workers that read user files. Never waited for, not even at exit: a read stuck on a dead network
// mount or a pipe must not keep the program from ending.
QThreadPool& FileReadPool();

// The outcome of one read: the value, or the message of what went wrong.
template <class Value>
struct ReadOutcome {
    std::shared_ptr<Value> value;
    QString error;
};

// Runs `read` on a file-read worker and `done` with its outcome on `receiver`'s thread, unless the receiver
// was destroyed in the meantime. An exception thrown by `read` becomes the outcome's error.
template <class Value>
void ReadInBackground(QObject* receiver, std::function<Value()> read,
                      std::function<void(ReadOutcome<Value>&)> done) {
    // The watcher belongs to the receiver: it dies with it, and the outcome then goes nowhere.
    auto* watcher = new QFutureWatcher<ReadOutcome<Value>>(receiver);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, done = std::move(done)] {
        ReadOutcome<Value> outcome = watcher->result();
        watcher->deleteLater();
        done(outcome);
    });
    watcher->setFuture(QtConcurrent::run(&FileReadPool(), [read = std::move(read)] {
        ReadOutcome<Value> outcome;
        try {
            outcome.value = std::make_shared<Value>(read());
        } catch (const std::exception& e) {
            outcome.error = QString::fromUtf8(e.what());
        } catch (...) {
            outcome.error = QStringLiteral("unknown error");
        }
        return outcome;
    }));
}

// One kind of read a window makes again and again (the chosen texture, the logo): only the newest request
// is delivered. Lives in the receiver (or with it), so delivering never outlives it.
template <class Value>
class LatestRead {
public:
    explicit LatestRead(QObject* receiver) : receiver_(receiver) {}

    // Starts `read`; an earlier read still running is superseded. Then, on the receiver's thread, exactly
    // one of `arrived` (with the value) or `failed` (with the error's message) runs, if this is still the
    // newest request.
    void start(std::function<Value()> read, std::function<void(Value&)> arrived,
               std::function<void(const QString& error)> failed) {
        const quint64 request = ++latest_;
        pending_ = true;
        ReadInBackground<Value>(receiver_, std::move(read),
                                [this, request, arrived = std::move(arrived),
                                 failed = std::move(failed)](ReadOutcome<Value>& outcome) {
                                    if (request != latest_) return;
                                    pending_ = false;
                                    if (outcome.value)
                                        arrived(*outcome.value);
                                    else
                                        failed(outcome.error);
                                });
    }
    // Whatever is still running is not delivered.
    void drop() {
        ++latest_;
        pending_ = false;
    }
    // The newest request has not come back yet.
    bool pending() const { return pending_; }

private:
    QObject* receiver_;
    quint64 latest_ = 0;
    bool pending_ = false;
};

}  // namespace lumetra::app
