#include "app/photos/source_transform.h"

#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <utility>

#include "app/common/app_context.h"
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

source_edit::RotateOptions RotateOptionsOf(int jpeg_partial_blocks) {
    source_edit::RotateOptions options;
    if (jpeg_partial_blocks == 1) options.partial_blocks = source_edit::PartialBlocks::kOrientationOnly;
    if (jpeg_partial_blocks == 2) options.partial_blocks = source_edit::PartialBlocks::kTrim;
    return options;
}

void TransformSource(QObject* context, const QString& path, source_edit::Transform turn,
                     const source_edit::RotateOptions& options, std::function<void(bool ok, QString message)> done) {
    // The watcher belongs to the context: when the context goes, so does the watcher and with it the call.
    auto* watcher = new QFutureWatcher<Outcome>(context);
    QObject::connect(watcher, &QFutureWatcher<Outcome>::finished, context, [watcher, done = std::move(done)] {
        const Outcome outcome = watcher->result();
        watcher->deleteLater();
        if (done) done(outcome.ok, outcome.message);
    });
    const std::filesystem::path file = ToPath(path);
    watcher->setFuture(QtConcurrent::run(&SourceEditPool(), [file, turn, options] {
        try {
            const source_edit::RotateSourceResult r = source_edit::RotateSource(file, turn, options);
            if (r.lossless) return Outcome{true, {}};
            // The user chose (or kept) this in the settings; still, a loss is never silent.
            return Outcome{true, QObject::tr("\"%1\" could not be turned without loss: its size is not a whole "
                                             "number of JPEG blocks, so it was encoded again.\rThe settings offer "
                                             "to change only its EXIF orientation or to drop the partial blocks "
                                             "instead.")
                                     .arg(ToQString(file))};
        } catch (const std::exception& e) {
            return Outcome{false, QString::fromUtf8(e.what())};
        }
    }));
}

}  // namespace lumetra::app
