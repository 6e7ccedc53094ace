#include "core/batch/photo_list.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <system_error>

#include "core/codecs/exif_read.h"
#include "core/codecs/probe.h"

namespace lumetra::batch {

namespace fs = std::filesystem;

namespace {

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool SamePathIgnoringCase(const fs::path& a, const fs::path& b) { return Upper(a.string()) == Upper(b.string()); }

}  // namespace

bool AcceptedExtension(const fs::path& path) {
    const std::string ext = Upper(path.extension().string());
    return !ext.empty() && std::string_view(kAcceptedMask).find(ext) != std::string_view::npos;
}

bool PhotoList::AddFile(const fs::path& path, std::string* reason) {
    auto refuse = [&](std::string why) {
        if (reason) *reason = std::move(why);
        return false;
    };
    if (!AcceptedExtension(path)) return refuse("not an accepted picture type");
    for (const auto& e : entries_)
        if (SamePathIgnoringCase(e.path, path)) return refuse("already in the list");
    codecs::ImageInfo info;
    try {
        info = codecs::Probe(path);
    } catch (const std::exception& e) {
        return refuse(e.what());
    }
    if (info.width <= 0 || info.height <= 0) return refuse("the picture has no size");

    PhotoEntry entry;
    entry.name = path.filename().string();
    entry.type = Upper(path.extension().string().substr(1));
    entry.size_text = std::to_string(info.width) + " x " + std::to_string(info.height);
    entry.path = path;
    entry.exif = codecs::MakeExifRecord(info, path);
    entry.date_text = entry.exif.exif_datetime;
    entries_.push_back(std::move(entry));
    return true;
}

size_t PhotoList::AddFolder(const fs::path& folder, bool recursive) {
    // Windows lists a folder in name order; the order here is the same on every file system, so rename
    // counters and outputs do not depend on where the photos are stored.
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
    if (recursive)
        for (const auto& d : folders) added += AddFolder(d, true);
    return added;
}

}  // namespace lumetra::batch
