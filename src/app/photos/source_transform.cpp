#include "app/photos/source_transform.h"

#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <utility>

#include "app/shell/app_context.h"
#include "core/source_edit/rotate_source.h"

namespace lumetra::app {

namespace {

struct Outcome {
    bool ok = false;
    QString message;
};

}  // namespace

QThreadPool& SourceEditPool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;  // lives as long as the program; never destroyed under a running job
        p->setMaxThreadCount(1);
        p->setObjectName(QStringLiteral("sourceEditPool"));
        return p;
    }();
    return *pool;
}

void TransformSource(QObject* context, const QString& path, source_edit::Transform turn,
                     std::function<void(bool ok, QString message)> done) {
    // The watcher belongs to the context: when the context goes, so does the watcher and with it the call.
    auto* watcher = new QFutureWatcher<Outcome>(context);
    QObject::connect(watcher, &QFutureWatcher<Outcome>::finished, context, [watcher, done = std::move(done)] {
        const Outcome outcome = watcher->result();
        watcher->deleteLater();
        if (done) done(outcome.ok, outcome.message);
    });
    const std::filesystem::path file = ToPath(path);
    watcher->setFuture(QtConcurrent::run(&SourceEditPool(), [file, turn] {
        try {
            source_edit::RotateSource(file, turn);
            return Outcome{true, {}};
        } catch (const std::exception& e) {
            return Outcome{false, QString::fromUtf8(e.what())};
        }
    }));
}

}  // namespace lumetra::app
