#pragma once
// The strip of small photo pictures under the editor's canvas: one 74-pixel cell per photo of the list, the
// current one on blue. Pictures are made on a small worker pool the first time their cell is painted; only
// the cells in view are painted. A click chooses a photo, a double-click asks for the full-screen view.

#include <QHash>
#include <QImage>
#include <QScrollArea>
#include <QSet>
#include <QThreadPool>
#include <memory>

#include "core/batch/photo_list.h"
#include "core/thumbnails/freedesktop_cache.h"

namespace lumetra::app {

class PhotoStripCells;

class PhotoStrip : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kCellWidth = 74;
    static constexpr int kStripHeight = 64;

    explicit PhotoStrip(QWidget* parent = nullptr);
    ~PhotoStrip() override;

    // The list shown (it must outlive the strip or be replaced first).
    void setPhotos(const batch::PhotoList* photos);
    void setCurrent(batch::PhotoId id);
    // A photo's file changed (turned on disk): its picture is made again.
    void refreshPicture(batch::PhotoId id);
    // The pictures made so far (for tests: how many cells were asked for).
    int picturesRequested() const { return requested_.size(); }

signals:
    void photoChosen(lumetra::batch::PhotoId id);
    void fullScreenRequested();

protected:
    // The wheel moves the strip sideways, one cell per step.
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class PhotoStripCells;
    void requestPicture(batch::PhotoId id, const std::filesystem::path& path);
    void pictureReady(batch::PhotoId id, const QImage& picture);
    void sizeCells();

    PhotoStripCells* cells_;
    const batch::PhotoList* photos_ = nullptr;
    batch::PhotoId current_ = 0;
    QHash<batch::PhotoId, QImage> pictures_;
    QSet<batch::PhotoId> requested_;
    QThreadPool pool_;
    // The desktop's thumbnail cache, shared with the main window's grid (null when there is no cache folder).
    std::shared_ptr<const thumbnails::FreedesktopThumbnailCache> cache_;
    std::shared_ptr<bool> alive_;
};

}  // namespace lumetra::app
