#pragma once
// The grid's thumbnails, read on a small pool of worker threads: the photos on screen first, then the rest
// in the order they were added. Results are keyed by photo id and a per-photo generation, so a photo that
// was removed or refreshed while its reader ran never receives the old picture. When the pictures outgrow
// their memory budget, those longest off screen are dropped and read again when they come back into view.

#include <QHash>
#include <QImage>
#include <QObject>
#include <QThreadPool>

#include <deque>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/batch/photo_list.h"
#include "core/thumbnails/freedesktop_cache.h"
#include "core/thumbnails/grid_thumbnail.h"

namespace lumetra::app {

class ThumbnailStore : public QObject {
    Q_OBJECT
public:
    explicit ThumbnailStore(QObject* parent = nullptr);
    ~ThumbnailStore() override;

    // The desktop's shared cache the readers use (none: an empty root).
    void setCache(thumbnails::FreedesktopThumbnailCache cache);
    // The size pictures are read at. A change reads again the pictures held and those being read, the photos
    // on screen first; until its new picture comes, a photo keeps its old one (the grid draws it scaled).
    void setThumbnailSize(thumbnails::ThumbnailSize size);
    thumbnails::ThumbnailSize thumbnailSize() const { return size_; }

    // Memory the pictures may take (a 140 × 105 picture takes 44 100 bytes).
    void setBudget(qint64 bytes) { budget_ = bytes; }
    qint64 bytesInUse() const { return bytes_; }
    int workerLimit() const { return pool_.maxThreadCount(); }

    // A photo to read; queued behind the others.
    void add(batch::PhotoId id, const std::filesystem::path& path);
    // The photo's file changed: its picture is read again, before the others.
    void refresh(batch::PhotoId id, const std::filesystem::path& path);
    void forget(batch::PhotoId id);
    void forgetAll();

    // The photos now on screen: read first, and kept when memory runs short.
    void setVisible(const std::vector<batch::PhotoId>& ids);

    // The picture (of the thumbnail size, or of the previous size until it is read again), or a null image
    // while it is not read.
    QImage thumbnail(batch::PhotoId id) const;
    bool ready(batch::PhotoId id) const { return pictures_.contains(id); }
    // Photos waiting for their reader or being read.
    int pending() const { return static_cast<int>(queue_.size()) + running_; }

signals:
    void thumbnailReady(batch::PhotoId id);
    // A reader took the photo.
    void readStarted(batch::PhotoId id);
    // Nothing left to read.
    void idle();

private:
    struct Photo {
        std::filesystem::path path;
        quint64 generation = 0;
        quint64 seen = 0;       // the last setVisible that named it
        bool queued = false;
        bool running = false;
    };
    void pump();
    void finished(batch::PhotoId id, quint64 generation, QImage picture);
    void evict();
    bool current(batch::PhotoId id) const;  // held, and of the thumbnail size

    QThreadPool pool_;
    std::shared_ptr<const thumbnails::FreedesktopThumbnailCache> cache_;
    QHash<batch::PhotoId, Photo> photos_;
    QHash<batch::PhotoId, QImage> pictures_;
    std::deque<batch::PhotoId> queue_;
    std::vector<batch::PhotoId> visible_;
    quint64 next_generation_ = 1;
    quint64 visible_tick_ = 1;  // photos start unseen (0)
    thumbnails::ThumbnailSize size_;
    qint64 budget_ = qint64{300} << 20;
    qint64 bytes_ = 0;
    int running_ = 0;
};

}  // namespace lumetra::app
