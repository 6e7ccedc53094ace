#pragma once
// Designs on disk for the editor: reading a .wtl into a new stack (all or nothing: the caller swaps it in
// only when the whole file was good) and writing the live stack, and the autosave that keeps the stack in
// the data folder while the editor works so that a crash does not lose it.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "app/common/background_read.h"
#include "app/common/progress_window.h"
#include "core/layers/layer_list.h"

class QWidget;

namespace lumetra::app {

// The layers of a design file, their pictures loaded from the program's folders. Throws lumetra::Error with
// the message to show (a file that is not a design says "Open failed! please open the correct watermark
// template file(*.WTL)"). Pictures that could not be found are listed in `warnings`; their layers are kept.
layers::LayerList ReadDesignFile(const QString& path, QStringList* warnings = nullptr);

// A design file read whole, with the notes about pictures that could not be found.
struct DesignRead {
    layers::LayerList stack;
    QStringList warnings;
};


// Reads design files on a worker for a window, so that a large design (or a slow disk) never holds up the
// window. When a read takes longer than a moment a progress window with Stop shows over the owner; Stop
// drops the read. A newer read supersedes an older one. Exactly one of `arrived` and `failed` runs for the
// read that is delivered, on the UI thread.
class DesignImport : public QObject {
    Q_OBJECT
public:
    // How a file becomes a design: ReadDesignFile unless told otherwise.
    using Reader = std::function<DesignRead(const QString& path)>;
    explicit DesignImport(QWidget* owner, Reader reader = {});
    ~DesignImport() override;

    void start(const QString& path, std::function<void(DesignRead& read)> arrived,
               std::function<void(const QString& error)> failed);
    // A read is under way.
    bool busy() const { return read_.pending(); }
    // How long a read runs before the progress window shows.
    void setProgressDelay(int milliseconds) { delay_.setInterval(milliseconds); }
    ProgressWindow* progressWindow() const { return progress_; }

signals:
    // The read ended: delivered, failed or stopped.
    void finished();

private:
    void showProgress();
    void end();

    QWidget* owner_;
    Reader reader_;
    LatestRead<DesignRead> read_{this};
    QTimer delay_;
    QPointer<ProgressWindow> progress_;
};

// Writes the stack through a temporary file. Throws lumetra::Error when it cannot be written; an existing
// file is then left as it was. False for an empty stack (nothing written).
bool WriteDesignFile(const layers::LayerList& stack, const QString& path);

// Where the editor keeps its layers for the next visit ("Keep" when it closes): they come back when the
// editor opens again, in this run of the program or a later one, until the user discards them.
std::filesystem::path KeptDesignFileIn(const std::filesystem::path& dataDir);

// A path names a design file (by its extension, any case).
bool IsDesignFile(const QString& path);

// Keeps a copy of the stack in the data folder a moment after each change. The copy is removed when the
// stack becomes empty and on a clean end (discard()), so one that is there at start was left by a crash.
class Autosave : public QObject {
    Q_OBJECT
public:
    // `stack` is asked for at save time.
    Autosave(std::filesystem::path file, std::function<const layers::LayerList&()> stack, QObject* parent = nullptr);

    static std::filesystem::path FileIn(const std::filesystem::path& dataDir);

    const std::filesystem::path& file() const { return file_; }
    bool pending() const { return timer_.isActive(); }
    // A copy left by an earlier run that did not end cleanly.
    bool leftOver() const;

    void setDelay(int milliseconds) { timer_.setInterval(milliseconds); }
    // The stack changed: save after the delay (later changes move the save on).
    void schedule();
    // Save now (a pending save is done at once).
    void saveNow();
    // The copy is no longer needed.
    void discard();

private:
    std::filesystem::path file_;
    std::function<const layers::LayerList&()> stack_;
    QTimer timer_;
};

}  // namespace lumetra::app
