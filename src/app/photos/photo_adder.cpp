#include "app/photos/photo_adder.h"

#include <QFile>
#include <QThread>

#include <algorithm>
#include <cctype>

#include "app/common/qt_interop.h"
#include "app/photos/photo_list_model.h"

namespace lumetra::app {

namespace fs = std::filesystem;

namespace {

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The files directly inside a folder, hidden ones passed over, in name order (the same on every file
// system, so the list does not depend on where the photos are stored).
std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code type_ec;
        if (name.empty() || name[0] == '.' || it->is_directory(type_ec)) continue;
        files.push_back(it->path());
    }
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        const std::string ua = Upper(a.filename().string()), ub = Upper(b.filename().string());
        return ua != ub ? ua < ub : a.filename().string() < b.filename().string();
    });
    return files;
}

}  // namespace

PhotoAdder::PhotoAdder(PhotoListModel& model, QObject* parent) : QObject(parent), model_(model) {
    pool_.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 4));
    pool_.setExpiryTimeout(5000);
}

PhotoAdder::~PhotoAdder() {
    ++generation_;
    pool_.clear();
    pool_.waitForDone();
}

void PhotoAdder::add(const QStringList& paths) {
    if (running_) {
        queued_.push_back(paths);
        return;
    }
    std::vector<Item> items;
    for (const QString& p : paths) items.push_back({fs::path(ToFileName(p)), 0});
    begin(std::move(items), true);
}

void PhotoAdder::refreshAll() {
    std::vector<Item> items;
    for (const auto& e : model_.list().entries()) items.push_back({e.path, e.id});
    begin(std::move(items), false);
}

void PhotoAdder::begin(std::vector<Item> items, bool listFolders) {
    if (running_) stop();  // a refresh replaces what runs
    running_ = true;
    const quint64 generation = ++generation_;
    added_ = 0;
    in_flight_ = 0;
    next_dispatch_ = next_insert_ = 0;
    waiting_.clear();
    items_.clear();
    emit started();
    if (!listFolders) {
        items_ = std::move(items);
        emit progress(0, static_cast<int>(items_.size()));
        dispatch();
        return;
    }
    // Folders are listed on a worker too: a folder on a slow disk must not hold the window.
    ++in_flight_;
    pool_.start([this, generation, items = std::move(items)]() mutable {
        auto listed = std::make_shared<std::vector<Item>>();
        for (Item& item : items) {
            std::error_code ec;
            if (fs::is_directory(item.path, ec)) {
                for (fs::path& f : FilesIn(item.path)) listed->push_back({std::move(f), 0});
            } else {
                listed->push_back(std::move(item));
            }
        }
        QMetaObject::invokeMethod(this, [this, generation, listed] {
            if (generation != generation_) return;
            --in_flight_;
            items_ = std::move(*listed);
            emit progress(0, static_cast<int>(items_.size()));
            dispatch();
        }, Qt::QueuedConnection);
    });
}

void PhotoAdder::dispatch() {
    // A few files ahead of the one whose turn it is: enough to keep the workers busy, few enough that a
    // stop leaves little work behind.
    const int ahead = pool_.maxThreadCount() * 4;
    const quint64 generation = generation_;
    while (in_flight_ < ahead && next_dispatch_ < items_.size()) {
        const size_t index = next_dispatch_++;
        const fs::path path = items_[index].path;
        ++in_flight_;
        pool_.start([this, generation, index, path] {
            auto result = std::make_shared<batch::ProbedFile>(batch::ProbeFile(path));
            QMetaObject::invokeMethod(this, [this, generation, index, result] { probed(generation, index, result); },
                                      Qt::QueuedConnection);
        });
    }
    if (in_flight_ == 0 && next_insert_ >= items_.size()) end(false);
}

void PhotoAdder::probed(quint64 generation, size_t index, std::shared_ptr<batch::ProbedFile> result) {
    if (generation != generation_) return;  // from a stopped run
    --in_flight_;
    waiting_.emplace(index, std::move(result));
    // In the given order: a file goes in once every file before it has.
    for (auto it = waiting_.find(next_insert_); it != waiting_.end(); it = waiting_.find(next_insert_)) {
        const Item& item = items_[next_insert_];
        if (item.refresh_id != 0) {
            if (it->second->entry) model_.refresh(item.refresh_id, *it->second);
        } else if (model_.insert(std::move(*it->second))) {
            ++added_;
        }
        waiting_.erase(it);
        ++next_insert_;
    }
    emit progress(static_cast<int>(next_insert_), static_cast<int>(items_.size()));
    dispatch();
}

void PhotoAdder::stop() {
    if (!running_) return;
    ++generation_;
    pool_.clear();
    end(true);
}

void PhotoAdder::end(bool stopped) {
    if (!running_) return;
    running_ = false;
    if (stopped) ++generation_;
    waiting_.clear();
    items_.clear();
    in_flight_ = 0;
    if (stopped) queued_.clear();
    emit finished(added_, stopped);
    if (!running_ && !queued_.empty()) {
        const QStringList next = queued_.front();
        queued_.erase(queued_.begin());
        add(next);
    }
}

}  // namespace lumetra::app
