#include "core/base/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <string>
#include <system_error>

#include "core/base/error.h"

namespace lumetra {

namespace fs = std::filesystem;

static std::string Reason(int err) { return std::generic_category().message(err); }

namespace {

// Longest name a Linux file system allows in one folder entry, in bytes.
constexpr std::size_t kMaxNameBytes = 255;
constexpr const char kTempSuffix[] = ".tmp-XXXXXX";

// A symbolic link is written through: the file it points at gets the new content and the link stays.
fs::path FollowLinks(fs::path path) {
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
        const fs::path to = fs::read_symlink(path, ec);
        if (ec) return path;
        path = to.is_absolute() ? to : path.parent_path() / to;
    }
    throw Error("Cannot write \"" + path.string() + "\": too many symbolic links.");
}

// "." + the target's name + ".tmp-XXXXXX", the name shortened (at a character boundary) so that the
// whole still fits in one folder entry.
std::string TempName(const std::string& name) {
    const std::size_t room = kMaxNameBytes - 1 - (sizeof(kTempSuffix) - 1);
    std::size_t keep = std::min(name.size(), room);
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    return "." + name.substr(0, keep) + kTempSuffix;
}

}  // namespace

AtomicFile::AtomicFile(fs::path target, LinkAtTarget links)
    : target_(links == LinkAtTarget::kWriteThrough ? FollowLinks(std::move(target)) : std::move(target)) {
    fs::path folder = target_.parent_path();
    if (folder.empty()) folder = ".";
    // mkstemp picks an unused name and creates the file exclusively, so two writers never share one.
    std::string pattern = (folder / TempName(target_.filename().string())).string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        throw Error("Cannot write into the folder \"" + folder.string() + "\": " + Reason(errno) + ".");
    ::close(fd);
    temp_ = pattern;
}

AtomicFile::~AtomicFile() {
    if (!committed_) {
        std::error_code ec;
        fs::remove(temp_, ec);
    }
}

void AtomicFile::Commit() {
    const int fd = ::open(temp_.c_str(), O_RDWR);
    if (fd < 0) throw Error("Cannot write \"" + target_.string() + "\": " + Reason(errno) + ".");
    // New files get the usual permissions (mkstemp makes them private); a replaced file keeps its own. A
    // link being replaced lends nothing: its target's permissions are not the new file's business.
    struct stat st{};
    mode_t mode = 0666;
    if (::lstat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    ::fchmod(fd, mode);
    const bool synced = ::fsync(fd) == 0;
    const int sync_err = errno;
    ::close(fd);
    if (!synced) throw Error("Cannot write \"" + target_.string() + "\": " + Reason(sync_err) + ".");
    if (std::rename(temp_.c_str(), target_.c_str()) != 0)
        throw Error("Cannot write \"" + target_.string() + "\": " + Reason(errno) + ".");
    committed_ = true;
}

void WriteFileAtomically(const fs::path& target, std::span<const uint8_t> bytes, LinkAtTarget links) {
    AtomicFile file(target, links);
    std::FILE* f = std::fopen(file.temp_path().c_str(), "wb");
    if (!f) throw Error("Cannot write \"" + target.string() + "\": " + Reason(errno) + ".");
    const size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), f);
    const int err = errno;
    const bool closed = std::fclose(f) == 0;
    if (written != bytes.size() || !closed)
        throw Error("Cannot write \"" + target.string() + "\": " + Reason(written != bytes.size() ? err : errno) +
                    ".");
    file.Commit();
}

}  // namespace lumetra
