/*
 * Replaces a file without ever exposing a half-written one. The constructor creates an empty
 * temporary file with a unique name beside the target, and the caller fills it through
 * temp_path(). Commit then sets its permissions, flushes it to disk and renames it over the
 * target. Without a successful Commit, the destructor deletes the temporary file, so a throw at
 * any step leaves the target as it was.
 */
#include "core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "core/error.h"

namespace lumetra {

namespace fs = std::filesystem;

static std::string Reason(int err) { return std::generic_category().message(err); }

AtomicFile::AtomicFile(fs::path target) : target_(std::move(target)) {
    fs::path folder = target_.parent_path();
    // The temporary file stays in the target's folder, so the final rename never crosses file
    // systems.
    if (folder.empty()) folder = ".";
    // mkstemp picks an unused name and creates the file exclusively, so two writers never share one.
    std::string pattern = (folder / ("." + target_.filename().string() + ".tmp-XXXXXX")).string();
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
    // New files get the usual permissions (mkstemp makes them private); a replaced file keeps its own.
    struct stat st{};
    mode_t mode = 0666;
    if (::stat(target_.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        // umask can only be read by setting it, so it is set to 0 and restored at once. With a
        // mask of 022, 0666 becomes 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    ::fchmod(fd, mode);
    const bool synced = ::fsync(fd) == 0;
    // Saved before close, which may change errno.
    const int sync_err = errno;
    ::close(fd);
    if (!synced) throw Error("Cannot write \"" + target_.string() + "\": " + Reason(sync_err) + ".");
    if (std::rename(temp_.c_str(), target_.c_str()) != 0)
        throw Error("Cannot write \"" + target_.string() + "\": " + Reason(errno) + ".");
    committed_ = true;
}

void WriteFileAtomically(const fs::path& target, std::span<const uint8_t> bytes) {
    AtomicFile file(target);
    std::FILE* f = std::fopen(file.temp_path().c_str(), "wb");
    if (!f) throw Error("Cannot write \"" + target.string() + "\": " + Reason(errno) + ".");
    // An empty span writes nothing and still commits an empty file.
    const size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), f);
    const int err = errno;
    const bool closed = std::fclose(f) == 0;
    // A short write reports fwrite's errno; otherwise the failure came from fclose.
    if (written != bytes.size() || !closed)
        throw Error("Cannot write \"" + target.string() + "\": " + Reason(written != bytes.size() ? err : errno) +
                    ".");
    file.Commit();
}

}  // namespace lumetra
