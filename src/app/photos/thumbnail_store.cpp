#include "app/photos/thumbnail_store.h"

#include <QRunnable>

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "app/common/qt_interop.h"
#include "core/thumbnails/freedesktop_cache.h"

namespace lumetra::app {

namespace {

QImage ReadThumbnail(const std::filesystem::path& path, const thumbnails::FreedesktopThumbnailCache* cache,
                     thumbnails::ThumbnailSize size) {
    return ToQImage(thumbnails::GridThumbnailThroughCache(path, cache, size));
}

}  // namespace

ThumbnailStore::ThumbnailStore(QObject* parent) : QObject(parent) {
    // Readers decode; more of them than cores only makes each slower.
    pool_.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 4));
    pool_.setExpiryTimeout(5000);
}

ThumbnailStore::~ThumbnailStore() {
    // A reader that is still running finishes its one photo; its result goes nowhere.
    pool_.clear();
    pool_.waitForDone();
}

void ThumbnailStore::setCache(thumbnails::FreedesktopThumbnailCache cache) {
    cache_ = cache.root().empty() ? nullptr : std::make_shared<const thumbnails::FreedesktopThumbnailCache>(std::move(cache));
}

void ThumbnailStore::add(batch::PhotoId id, const std::filesystem::path& path) {
    Photo& photo = photos_[id];
    photo.path = path;
    photo.generation = next_generation_++;
    if (!photo.queued) {
        photo.queued = true;
        queue_.push_back(id);
    }
    pump();
}

void ThumbnailStore::refresh(batch::PhotoId id, const std::filesystem::path& path) {
    auto it = photos_.find(id);
    if (it == photos_.end()) return;
    it->path = path;
    it->generation = next_generation_++;  // a reader still running for the old file is not listened to
    if (pictures_.contains(id)) {
        bytes_ -= pictures_.value(id).sizeInBytes();
        pictures_.remove(id);
    }
    if (!it->queued) {
        it->queued = true;
        queue_.push_front(id);
    } else {
        std::erase(queue_, id);
        queue_.push_front(id);
    }
    pump();
}

void ThumbnailStore::forget(batch::PhotoId id) {
    if (photos_.remove(id) == 0) return;
    if (pictures_.contains(id)) {
        bytes_ -= pictures_.value(id).sizeInBytes();
        pictures_.remove(id);
    }
    // Its place in the queue is passed over when reached.
}

void ThumbnailStore::forgetAll() {
    photos_.clear();
    pictures_.clear();
    queue_.clear();
    visible_.clear();
    bytes_ = 0;
}

void ThumbnailStore::setThumbnailSize(thumbnails::ThumbnailSize size) {
    if (size == size_) return;
    size_ = size;
    // What is held or being read is read again; photos dropped for memory are read at the new size anyway
    // when they come back on screen.
    for (auto it = photos_.begin(); it != photos_.end(); ++it) {
        if (!pictures_.contains(it.key()) && !it->running) continue;
        it->generation = next_generation_++;  // a reader still running at the old size is not listened to
        if (!it->queued) {
            it->queued = true;
            queue_.push_back(it.key());
        }
    }
    setVisible(std::vector<batch::PhotoId>(visible_));
}

bool ThumbnailStore::current(batch::PhotoId id) const {
    const auto it = pictures_.constFind(id);
    return it != pictures_.cend() && it->width() == size_.width && it->height() == size_.height;
}

void ThumbnailStore::setVisible(const std::vector<batch::PhotoId>& ids) {
    visible_ = ids;
    ++visible_tick_;
    // On screen and not read: to the front, in screen order.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        auto p = photos_.find(*it);
        if (p == photos_.end()) continue;
        p->seen = visible_tick_;
        if (current(*it) || p->running) continue;
        if (p->queued) std::erase(queue_, *it);
        p->queued = true;
        queue_.push_front(*it);
    }
    pump();
}

QImage ThumbnailStore::thumbnail(batch::PhotoId id) const { return pictures_.value(id); }

void ThumbnailStore::pump() {
    while (running_ < pool_.maxThreadCount() && !queue_.empty()) {
        const batch::PhotoId id = queue_.front();
        auto it = photos_.find(id);
        if (it == photos_.end() || !it->queued) {
            queue_.pop_front();
            continue;
        }
        queue_.pop_front();
        it->queued = false;
        // Over budget, only what is on screen is read; the rest is read when it is shown.
        if (bytes_ >= budget_ && it->seen != visible_tick_) continue;
        it->running = true;
        ++running_;
        const quint64 generation = it->generation;
        const std::filesystem::path path = it->path;
        auto cache = cache_;
        const thumbnails::ThumbnailSize size = size_;
        emit readStarted(id);
        pool_.start([this, id, generation, path, cache, size] {
            QImage picture = ReadThumbnail(path, cache.get(), size);
            // Delivered on the store's thread; dropped if the store is gone (it waits for its readers).
            QMetaObject::invokeMethod(this, [this, id, generation, picture = std::move(picture)]() mutable {
                finished(id, generation, std::move(picture));
            }, Qt::QueuedConnection);
        });
    }
    if (running_ == 0 && queue_.empty()) emit idle();
}

void ThumbnailStore::finished(batch::PhotoId id, quint64 generation, QImage picture) {
    --running_;
    auto it = photos_.find(id);
    if (it != photos_.end() && it->generation == generation) {
        it->running = false;
        if (pictures_.contains(id)) bytes_ -= pictures_.value(id).sizeInBytes();  // the previous size's
        bytes_ += picture.sizeInBytes();
        pictures_.insert(id, std::move(picture));
        evict();
        emit thumbnailReady(id);
    } else if (it != photos_.end()) {
        it->running = false;  // refreshed meanwhile: the new read is queued
    }
    pump();
}

void ThumbnailStore::evict() {
    if (bytes_ <= budget_) return;
    // The pictures longest off screen go first; what is on screen now stays.
    std::vector<std::pair<quint64, batch::PhotoId>> order;
    for (auto it = pictures_.cbegin(); it != pictures_.cend(); ++it) {
        const quint64 seen = photos_.value(it.key()).seen;
        if (seen != visible_tick_) order.emplace_back(seen, it.key());
    }
    std::sort(order.begin(), order.end());
    for (const auto& [seen, id] : order) {
        if (bytes_ <= budget_) break;
        bytes_ -= pictures_.value(id).sizeInBytes();
        pictures_.remove(id);  // read again when it comes back on screen
    }
}

}  // namespace lumetra::app
