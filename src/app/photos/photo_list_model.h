#pragma once
// The program's one photo list as an item model: one row per photo in list order, named by its file name,
// with its thumbnail as decoration once read. All changes happen on the user-interface thread; other
// windows and threads refer to photos by id.

#include <QAbstractListModel>
#include <QHash>

#include <optional>
#include <span>

#include "app/photos/thumbnail_store.h"
#include "core/batch/photo_list.h"

namespace lumetra::app {

class PhotoListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { PhotoIdRole = Qt::UserRole + 1, ThumbnailReadyRole, SizeTextRole };

    explicit PhotoListModel(QObject* parent = nullptr);

    batch::PhotoList& list() { return list_; }
    const batch::PhotoList& list() const { return list_; }
    ThumbnailStore& thumbnails() { return store_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    std::optional<int> rowOf(batch::PhotoId id) const;
    std::optional<batch::PhotoId> idAt(int row) const;

    // Puts a probed file at the end of the list (its thumbnail queued). Nothing when it was skipped or is
    // already in the list (noted in the list's skipped files).
    std::optional<batch::PhotoId> insert(batch::ProbedFile probed);
    // Takes these photos out; returns how many left.
    size_t remove(std::span<const batch::PhotoId> ids);
    void clear();
    // Sorts by the key (each key alternates its direction); rows keep their selection, so the highlighted
    // cell stays where it is while the photo in it changes.
    void sort(batch::SortKey key);
    // Reads the photo's header again (here, on the calling thread) and its thumbnail (on a reader).
    bool refresh(batch::PhotoId id);
    // The same with the header read on a worker.
    bool refresh(batch::PhotoId id, const batch::ProbedFile& probed);

signals:
    // The list's length changed (added, removed, cleared).
    void countChanged(int count);

private:
    void rowsMoved();
    void thumbnailReady(batch::PhotoId id);

    batch::PhotoList list_;
    ThumbnailStore store_;
    mutable QHash<batch::PhotoId, int> rows_;
    mutable bool rows_stale_ = true;
};

QString DisplayName(const batch::PhotoEntry& entry);

}  // namespace lumetra::app
