#pragma once
// Adding photos without freezing the window: the files (and the files directly inside given folders) are
// probed for their header and metadata on a few worker threads and put into the list in the order they were
// given, on the user-interface thread, as their turn comes. Stop ends it at once, keeping what is in.
// The same machinery re-reads every photo of the list (Refresh).

#include <QObject>
#include <QStringList>
#include <QThreadPool>

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "core/batch/photo_list.h"

namespace lumetra::app {

class PhotoListModel;

class PhotoAdder : public QObject {
    Q_OBJECT
public:
    explicit PhotoAdder(PhotoListModel& model, QObject* parent = nullptr);
    ~PhotoAdder() override;

    // Adds files and the files directly inside folders (names starting with "." passed over, name order).
    // During another add, they wait for it to end.
    void add(const QStringList& paths);
    // Reads every photo of the list again; a photo whose file cannot be read keeps its entry.
    void refreshAll();
    // Ends the work now: nothing more goes into the list; files being read are dropped when they finish.
    void stop();
    bool running() const { return running_; }
    int workerLimit() const { return pool_.maxThreadCount(); }

signals:
    void started();
    // Files done out of the total (the total is known once the folders are listed).
    void progress(int done, int total);
    // The work ended (done or stopped); `added` photos went in.
    void finished(int added, bool stopped);

private:
    struct Item {
        std::filesystem::path path;
        batch::PhotoId refresh_id = 0;  // refreshing this photo, not adding
    };
    void begin(std::vector<Item> items, bool listFolders);
    void dispatch();
    void probed(quint64 generation, size_t index, std::shared_ptr<batch::ProbedFile> result);
    void end(bool stopped);

    PhotoListModel& model_;
    QThreadPool pool_;
    bool running_ = false;
    quint64 generation_ = 0;
    std::vector<Item> items_;
    size_t next_dispatch_ = 0;
    size_t next_insert_ = 0;
    int in_flight_ = 0;
    int added_ = 0;
    std::map<size_t, std::shared_ptr<batch::ProbedFile>> waiting_;
    std::vector<QStringList> queued_;
};

}  // namespace lumetra::app
