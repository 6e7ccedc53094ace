#pragma once
// Turning or mirroring a source photo in place, off the user-interface thread. Every rewrite of a source
// file (these turns and the EXIF window's write-back) runs on one worker, one after another, so two quick
// commands on the same photo never read the file while the other is writing it.

#include <QObject>
#include <QString>

#include <functional>

#include "core/source_edit/rotate_source.h"
#include "core/source_edit/rotation.h"

class QThreadPool;

namespace lumetra::app {

// The single worker that rewrites source files.
QThreadPool& SourceEditPool();

// Runs `turn` on the file at `path` on the source-edit worker. `done` runs afterwards on `context`'s thread
// with the outcome: ok, and the engine's message when refused or, after a JPEG was encoded again, a note
// that says so (empty otherwise); it is dropped when `context` is destroyed first.
void TransformSource(QObject* context, const QString& path, source_edit::Transform turn,
                     const source_edit::RotateOptions& options, std::function<void(bool ok, QString message)> done);

// The choice of the settings window (JpegPartialBlocks) as the engine's option; an unknown value is the default.
source_edit::RotateOptions RotateOptionsOf(int jpeg_partial_blocks);

}  // namespace lumetra::app
