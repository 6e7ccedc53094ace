#include "core/batch/photo_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <system_error>
#include <unordered_set>

#include "core/codecs/exif_read.h"
#include "core/codecs/probe.h"
#include "core/codecs/readable_types.h"
#include "core/base/utf.h"

namespace lumetra::batch {

namespace fs = std::filesystem;

namespace {

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The one path a file has: absolute, links followed, "." and ".." gone. Letter case counts, as it does for
// the file system.
std::string CanonicalPath(const fs::path& path) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) p = fs::absolute(path, ec).lexically_normal();
    return p.string();
}

// The size text's pixel count: the numbers before and after " x ".
long long PixelCount(const std::string& size_text) {
    const size_t x = size_text.find(" x ");
    if (x == std::string::npos) return 0;
    try {
        return std::stoll(size_text.substr(0, x)) * std::stoll(size_text.substr(x + 3));
    } catch (const std::exception&) {
        return 0;
    }
}

// The quicksort of the photo list: Hoare partition on the key of the middle entry. The order it leaves equal
// keys in is part of what users see, so it is kept exactly; the larger side is looped over instead of
// recursed into, which changes nothing in the result and bounds the stack.
template <class Key>
void QuickSort(std::vector<Key>& keys, std::vector<PhotoEntry>& entries, ptrdiff_t lo, ptrdiff_t hi, bool ascending) {
    while (lo < hi) {
        ptrdiff_t i = lo, j = hi;
        const Key p = keys[static_cast<size_t>((lo + hi) / 2)];
        do {
            if (ascending) {
                while (keys[static_cast<size_t>(i)] < p) ++i;
                while (p < keys[static_cast<size_t>(j)]) --j;
            } else {
                while (p < keys[static_cast<size_t>(i)]) ++i;
                while (keys[static_cast<size_t>(j)] < p) --j;
            }
            if (i <= j) {
                std::swap(keys[static_cast<size_t>(i)], keys[static_cast<size_t>(j)]);
                std::swap(entries[static_cast<size_t>(i)], entries[static_cast<size_t>(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - lo < hi - i) {
            if (lo < j) QuickSort(keys, entries, lo, j, ascending);
            lo = i;
        } else {
            if (i < hi) QuickSort(keys, entries, i, hi, ascending);
            hi = j;
        }
    }
}

// Sorts by the key, ties broken by the file name.
template <class Key, class Fn>
void SortBy(std::vector<PhotoEntry>& entries, bool ascending, Fn key_of) {
    std::vector<std::pair<Key, std::u16string>> keys;
    keys.reserve(entries.size());
    for (const auto& e : entries) keys.emplace_back(key_of(e), Utf8ToUtf16(e.name));
    QuickSort(keys, entries, 0, static_cast<ptrdiff_t>(entries.size()) - 1, ascending);
}

// "YYYY:MM:DD hh:mm:ss" as EXIF writes it, with the date's colons as dashes; empty for a blank date.
std::string ExifDateAsText(std::string date) {
    if (date.find_first_not_of(" 0:") == std::string::npos) return {};
    for (size_t i = 0; i < std::min<size_t>(date.size(), 10); ++i)
        if (date[i] == ':') date[i] = '-';
    return date;
}

}  // namespace

const std::string& AcceptedMask() {
    static const std::string mask = Upper(codecs::AllExtensionPatterns());
    return mask;
}

bool AcceptedExtension(const fs::path& path) {
    const std::string ext = Upper(path.extension().string());
    return !ext.empty() && AcceptedMask().find(ext) != std::string::npos;
}

const std::vector<FileFilter>& AddFilesFilters() {
    static const std::vector<FileFilter> filters = [] {
        std::vector<FileFilter> list = {
            {"All Bitmap (*.bmp;*.jpg;*.jpeg;*.jp2;*.gif;*.tga;*.png;*.tif;*.tiff;*.psd;*.pcx;*.ico;*.cur;*.pxm;*.wbmp;"
             "*.crw;*.raw;*.webp;*.heic;*.heif;*.avif;*.pnm)",
             codecs::AllExtensionPatterns()}};
        // A type known by many extensions shows the first few in its description.
        constexpr size_t kShown = 12;
        for (const codecs::ReadableType& type : codecs::ReadableTypes()) {
            std::string shown;
            for (size_t i = 0; i < type.extensions.size() && i < kShown; ++i)
                shown += (i ? ";*." : "*.") + std::string(type.extensions[i]);
            if (type.extensions.size() > kShown) shown += " ...";
            list.push_back({std::string(type.description) + " (" + shown + ")", codecs::ExtensionPatterns(type)});
        }
        return list;
    }();
    return filters;
}

std::string_view SkipReasonText(SkipReason reason) {
    switch (reason) {
        case SkipReason::NotAcceptedType: return "not a picture type";
        case SkipReason::Duplicate: return "already in the list";
        case SkipReason::Empty: return "empty file";
        case SkipReason::Unreadable: return "cannot be read";
        case SkipReason::NotAPicture: return "not a readable picture";
    }
    return "skipped";
}

namespace {

std::string SkipText(SkipReason reason, const std::string& detail) {
    return detail.empty() ? std::string(SkipReasonText(reason)) : std::string(SkipReasonText(reason)) + " (" + detail + ")";
}

}  // namespace

bool PhotoList::Skip(const fs::path& path, SkipReason reason, std::string detail, std::string* out) {
    if (out) *out = SkipText(reason, detail);
    skipped_.push_back({path, reason, std::move(detail)});
    return false;
}

ProbedFile ProbeFile(const fs::path& path) {
    ProbedFile probed;
    probed.path = path;
    auto skip = [&](SkipReason reason, std::string detail) {
        probed.skipped = SkippedFile{path, reason, std::move(detail)};
        return probed;
    };
    if (!AcceptedExtension(path)) return skip(SkipReason::NotAcceptedType, {});
    probed.canonical = CanonicalPath(path);
    std::error_code ec;
    if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) == 0 && !ec) return skip(SkipReason::Empty, {});
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return skip(SkipReason::Unreadable, std::generic_category().message(errno));
        ::close(fd);
    }
    codecs::ImageInfo info;
    try {
        info = codecs::Probe(path);
    } catch (const std::exception& e) {
        return skip(SkipReason::NotAPicture, e.what());
    }
    if (info.width <= 0 || info.height <= 0) return skip(SkipReason::NotAPicture, "no width or height");

    PhotoEntry entry;
    entry.name = path.filename().string();
    entry.type = Upper(path.extension().string().substr(1));
    entry.size_text = std::to_string(info.width) + " x " + std::to_string(info.height);
    entry.path = path;
    entry.exif = codecs::MakeExifRecord(info, path);
    entry.date_text = entry.exif.exif_datetime;
    probed.entry = std::move(entry);
    return probed;
}

std::optional<PhotoId> PhotoList::Insert(ProbedFile probed, std::string* reason) {
    if (probed.skipped) {
        if (reason) *reason = SkipText(probed.skipped->reason, probed.skipped->detail);
        skipped_.push_back(std::move(*probed.skipped));
        return std::nullopt;
    }
    if (!probed.entry) return std::nullopt;
    // A file already in the list is skipped as a duplicate, also when it was the extension test or the
    // header read that would have refused it: it is the same file either way.
    if (canonical_.count(probed.canonical)) {
        Skip(probed.path, SkipReason::Duplicate, {}, reason);
        return std::nullopt;
    }
    PhotoEntry& entry = *probed.entry;
    entry.id = next_id_++;
    canonical_.emplace(probed.canonical, entry.id);
    canonical_of_.emplace(entry.id, std::move(probed.canonical));
    entries_.push_back(std::move(entry));
    return entries_.back().id;
}

bool PhotoList::AddFile(const fs::path& path, std::string* reason) {
    // The duplicate check comes before the read, so a file already in the list is never read again.
    if (AcceptedExtension(path) && canonical_.count(CanonicalPath(path))) return Skip(path, SkipReason::Duplicate, {}, reason);
    return Insert(ProbeFile(path), reason).has_value();
}

size_t PhotoList::AddFolder(const fs::path& folder, bool recursive, const fs::path& excluded) {
    // Listed in name order, the same on every file system, so rename counters and outputs do not depend on
    // where the photos are stored.
    std::vector<fs::path> files, folders;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        std::error_code type_ec;
        if (it->is_directory(type_ec))
            folders.push_back(it->path());
        else
            files.push_back(it->path());
    }
    auto by_name = [](const fs::path& a, const fs::path& b) {
        const std::string ua = Upper(a.filename().string()), ub = Upper(b.filename().string());
        return ua != ub ? ua < ub : a.filename().string() < b.filename().string();
    };
    std::sort(files.begin(), files.end(), by_name);
    std::sort(folders.begin(), folders.end(), by_name);
    size_t added = 0;
    for (const auto& f : files) added += AddFile(f) ? 1 : 0;
    if (recursive) {
        const std::string skip = excluded.empty() ? std::string() : CanonicalPath(excluded);
        for (const auto& d : folders) {
            // The output folder inside an input folder: its files are this run's results, never its input.
            if (!skip.empty() && CanonicalPath(d) == skip) continue;
            added += AddFolder(d, true, excluded);
        }
    }
    return added;
}

size_t PhotoList::Remove(std::span<const PhotoId> ids) {
    const std::unordered_set<PhotoId> gone(ids.begin(), ids.end());
    const size_t before = entries_.size();
    std::erase_if(entries_, [&](const PhotoEntry& e) {
        if (!gone.count(e.id)) return false;
        auto it = canonical_of_.find(e.id);
        if (it != canonical_of_.end()) {
            canonical_.erase(it->second);
            canonical_of_.erase(it);
        }
        return true;
    });
    return before - entries_.size();
}

void PhotoList::Clear() {
    entries_.clear();
    canonical_.clear();
    canonical_of_.clear();
}

void PhotoList::Sort(SortKey key) {
    if (entries_.size() < 2) return;
    bool& ascending = ascending_[static_cast<size_t>(key)];
    ascending = !ascending;
    switch (key) {
        // Names and types compare code unit by code unit in UTF-16, letter case significant.
        case SortKey::FileName:
            SortBy<std::u16string>(entries_, ascending, [](const PhotoEntry& e) { return Utf8ToUtf16(e.name); });
            break;
        case SortKey::Type:
            SortBy<std::u16string>(entries_, ascending, [](const PhotoEntry& e) { return Utf8ToUtf16(e.type); });
            break;
        case SortKey::Size:
            SortBy<long long>(entries_, ascending, [](const PhotoEntry& e) { return PixelCount(e.size_text); });
            break;
        case SortKey::DateTime:
            SortBy<std::u16string>(entries_, ascending, [](const PhotoEntry& e) { return Utf8ToUtf16(e.date_text); });
            break;
        case SortKey::DateTaken:
            SortBy<std::string>(entries_, ascending, [](const PhotoEntry& e) { return DateTaken(e); });
            break;
    }
}

std::string DateTaken(const PhotoEntry& entry) {
    for (const std::string* date : {&entry.exif.exif_Original_DateTime, &entry.exif.exif_Created_DateTime}) {
        std::string text = ExifDateAsText(*date);
        if (!text.empty()) return text;
    }
    return entry.date_text;
}

bool PhotoList::Refresh(PhotoId id) {
    const PhotoEntry* entry = Find(id);
    if (!entry) return false;
    codecs::ImageInfo info;
    try {
        info = codecs::Probe(entry->path);
    } catch (const std::exception&) {
        return false;
    }
    if (info.width <= 0 || info.height <= 0) return false;
    ProbedFile probed;
    probed.entry = PhotoEntry{};
    probed.entry->size_text = std::to_string(info.width) + " x " + std::to_string(info.height);
    probed.entry->exif = codecs::MakeExifRecord(info, entry->path);
    return Refresh(id, probed);
}

bool PhotoList::Refresh(PhotoId id, const ProbedFile& probed) {
    const auto index = IndexOf(id);
    if (!index || !probed.entry) return false;
    PhotoEntry& entry = entries_[*index];
    entry.size_text = probed.entry->size_text;
    entry.exif = probed.entry->exif;
    entry.exif.exif_datetime = entry.date_text;
    return true;
}

std::optional<size_t> PhotoList::IndexOf(PhotoId id) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].id == id) return i;
    return std::nullopt;
}

const PhotoEntry* PhotoList::Find(PhotoId id) const {
    const auto i = IndexOf(id);
    return i ? &entries_[*i] : nullptr;
}

}  // namespace lumetra::batch
