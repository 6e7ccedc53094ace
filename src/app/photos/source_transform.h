#pragma once
// Turning or mirroring a source photo in place, off the user-interface thread. Every rewrite of a source
// file (these turns and the EXIF window's write-back) runs on one worker, one after another, so two quick
// commands on the same photo never read the file while the other is writing it.

#include <QObject>
#include <QString>

#include <functional>

#include "core/source_edit/rotation.h"

class QThreadPool;

namespace lumetra::app {

// The single worker that rewrites source files.
QThreadPool& SourceEditPool();

// Runs `turn` on the file at `path` on the source-edit worker. `done` runs afterwards on `context`'s thread
// with the outcome (ok, or the engine's message); it is dropped when `context` is destroyed first.
void TransformSource(QObject* context, const QString& path, source_edit::Transform turn,
                     std::function<void(bool ok, QString message)> done);

}  // namespace lumetra::app
