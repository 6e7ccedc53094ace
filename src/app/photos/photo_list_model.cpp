/*
 * Presents a batch::PhotoList as a flat Qt list model and keeps a ThumbnailStore in step with it.
 * Each insert, removal, clear, sort and refresh changes the list between the matching begin/end
 * notifications. Insert, removal, clear and refresh also add, forget or re-read the photo's
 * thumbnail in the store. Ids are mapped to rows through a cached hash that rowOf rebuilds lazily
 * after a removal, clear or sort marks it stale; an insert at the end extends the hash in place
 * when it is current. A thumbnail reported by the store only re-announces that row's decoration
 * and readiness roles.
 */
#include "app/photos/photo_list_model.h"

#include <QFile>

#include <algorithm>

#include "app/common/qt_interop.h"

namespace lumetra::app {

QString DisplayName(const batch::PhotoEntry& entry) { return FromFileName(entry.name); }

PhotoListModel::PhotoListModel(QObject* parent) : QAbstractListModel(parent) {
    store_.setCache(thumbnails::FreedesktopThumbnailCache());
    connect(&store_, &ThumbnailStore::thumbnailReady, this, &PhotoListModel::thumbnailReady);
}

int PhotoListModel::rowCount(const QModelIndex& parent) const {
    // A list model has no children: any valid parent gets zero rows, and the root gets one row per
    // list entry.
    return parent.isValid() ? 0 : static_cast<int>(list_.size());
}

QVariant PhotoListModel::data(const QModelIndex& index, int role) const {
    // Rows outside 0..rowCount()-1 give an empty QVariant instead of reading past the entries.
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
    const batch::PhotoEntry& entry = list_.entries()[static_cast<size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: return DisplayName(entry);
        case Qt::ToolTipRole:
            return QStringLiteral("%1\n%2").arg(DisplayName(entry), QString::fromStdString(entry.size_text));
        // Both thumbnail roles are looked up by id, not by row, so a row's decoration follows its
        // photo after a sort.
        case Qt::DecorationRole: return store_.thumbnail(entry.id);
        case PhotoIdRole: return QVariant::fromValue<quint64>(entry.id);
        case ThumbnailReadyRole: return store_.ready(entry.id);
        case SizeTextRole: return QString::fromStdString(entry.size_text);
        default: return {};
    }
}

Qt::ItemFlags PhotoListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

std::optional<int> PhotoListModel::rowOf(batch::PhotoId id) const {
    // The id-to-row hash is rebuilt in one pass only when a removal, clear or sort has marked it
    // stale; it is mutable so this const lookup can fill it. With 1000 photos, one removal
    // followed by 200 lookups costs one rebuild, not 200.
    if (rows_stale_) {
        rows_.clear();
        const auto& entries = list_.entries();
        for (int i = 0; i < static_cast<int>(entries.size()); ++i) rows_.insert(entries[static_cast<size_t>(i)].id, i);
        rows_stale_ = false;
    }
    const auto it = rows_.constFind(id);
    if (it == rows_.cend()) return std::nullopt;
    return *it;
}

std::optional<batch::PhotoId> PhotoListModel::idAt(int row) const {
    if (row < 0 || row >= rowCount()) return std::nullopt;
    return list_.entries()[static_cast<size_t>(row)].id;
}

std::optional<batch::PhotoId> PhotoListModel::insert(batch::ProbedFile probed) {
    // A file the list will not take still goes through Insert so the list records why, but no rows
    // are announced, so views never see an insertion with no row.
    if (!list_.WouldInsert(probed)) {
        list_.Insert(std::move(probed));  // notes why it was skipped
        return std::nullopt;
    }
    // The new photo always lands at the end, so its row is the current count; with 5 photos it
    // becomes row 5.
    const int row = rowCount();
    beginInsertRows({}, row, row);
    const auto id = list_.Insert(std::move(probed));
    // A current cache gets the new row appended rather than being marked stale; a stale one is
    // left for rowOf to rebuild.
    if (id && !rows_stale_) rows_.insert(*id, row);
    endInsertRows();
    // The thumbnail is queued after endInsertRows, with the path of the entry just appended, so
    // the row exists when the store reports it.
    if (id) store_.add(*id, list_.entries().back().path);
    emit countChanged(rowCount());
    return id;
}

size_t PhotoListModel::remove(std::span<const batch::PhotoId> ids) {
    std::vector<std::pair<int, batch::PhotoId>> rows;
    // Ids not in the list are dropped here. Sorting by row and then unique() means an id given
    // twice is removed and counted once.
    for (batch::PhotoId id : ids)
        if (const auto row = rowOf(id)) rows.emplace_back(*row, id);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // From the end, so the rows still to go keep their numbers.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        // Each row gets its own begin/end pair, and the cache is marked stale because every later
        // row shifts up by one. For rows 2 and 5, row 5 goes first, so row 2 still has its number.
        beginRemoveRows({}, it->first, it->first);
        list_.Remove(std::span<const batch::PhotoId>(&it->second, 1));
        store_.forget(it->second);
        rows_stale_ = true;
        endRemoveRows();
    }
    if (!rows.empty()) emit countChanged(rowCount());
    // The count of distinct photos actually removed, not of ids given.
    return rows.size();
}

void PhotoListModel::clear() {
    beginResetModel();
    list_.Clear();
    store_.forgetAll();
    rows_stale_ = true;
    endResetModel();
    emit countChanged(0);
}

void PhotoListModel::sort(batch::SortKey key) {
    // With fewer than two photos no order can change, so no layout signals are sent.
    if (list_.size() < 2) return;
    // The persistent indexes (the selection, the current photo) follow their photos to their new rows.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Before sorting, each persistent index is turned into its photo's id, with nullopt for a row
    // out of range, because the same rows will soon hold other photos.
    const QModelIndexList before = persistentIndexList();
    std::vector<std::optional<batch::PhotoId>> ids;
    ids.reserve(size_t(before.size()));
    for (const QModelIndex& i : before) ids.push_back(idAt(i.row()));
    list_.Sort(key);
    // The cache is marked stale, so the first rowOf below rebuilds it for the new order.
    rows_stale_ = true;
    QModelIndexList after;
    after.reserve(before.size());
    for (const auto& id : ids) {
        // A photo that moves from row 0 to row 3 gets its persistent index moved to row 3; an
        // index with no photo becomes invalid.
        const auto row = id ? rowOf(*id) : std::nullopt;
        after.append(row ? index(*row) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

bool PhotoListModel::refresh(batch::PhotoId id) {
    const auto row = rowOf(id);
    // False when the id is not in the list or the list refuses the refresh; the thumbnail and the
    // row are then left alone.
    if (!row || !list_.Refresh(id)) return false;
    store_.refresh(id, list_.entries()[static_cast<size_t>(*row)].path);
    emit dataChanged(index(*row), index(*row));
    return true;
}

bool PhotoListModel::refresh(batch::PhotoId id, const batch::ProbedFile& probed) {
    const auto row = rowOf(id);
    // The same as above, but the list takes its new entry from the probe a worker already made
    // instead of reading the file here.
    if (!row || !list_.Refresh(id, probed)) return false;
    store_.refresh(id, list_.entries()[static_cast<size_t>(*row)].path);
    emit dataChanged(index(*row), index(*row));
    return true;
}

void PhotoListModel::thumbnailReady(batch::PhotoId id) {
    // Only the decoration and readiness roles are named, so views need not re-read the row's text.
    // An id removed meanwhile finds no row and is ignored.
    if (const auto row = rowOf(id)) emit dataChanged(index(*row), index(*row), {Qt::DecorationRole, ThumbnailReadyRole});
}

}  // namespace lumetra::app
