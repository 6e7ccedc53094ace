#include "core/batch/output_paths.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <random>
#include <system_error>
#include <unordered_map>

#include "core/batch/rename.h"
#include "core/base/error.h"

namespace lumetra::batch {

namespace fs = std::filesystem;

namespace {

std::string Reason(int err) { return std::generic_category().message(err); }

// A file descriptor closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { Close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void Reset(int fd) {
        Close();
        fd_ = fd;
    }
    bool Close() {
        const bool ok = fd_ < 0 || ::close(fd_) == 0;
        fd_ = -1;
        return ok;
    }

private:
    int fd_;
};

constexpr char kTempPrefix[] = ".lumetra-";
constexpr char kTempSuffix[] = ".tmp";
constexpr int kTempLetters = 10;
constexpr auto kStaleAfter = std::chrono::minutes(1);

bool IsTempLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

bool IsTempName(std::string_view name) {
    const std::string_view prefix = kTempPrefix, suffix = kTempSuffix;
    if (name.size() != prefix.size() + kTempLetters + suffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(suffix))
        return false;
    for (const char c : name.substr(prefix.size(), kTempLetters))
        if (!IsTempLetter(c)) return false;
    return true;
}

// A short name that fits beside any file name: the target's own name is not part of it.
std::string TempName() {
    static std::atomic<unsigned> counter{0};
    static const unsigned seed = std::random_device{}();
    std::mt19937 rng(seed ^ (static_cast<unsigned>(::getpid()) << 16) ^ counter.fetch_add(1));
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = kTempPrefix;
    for (int i = 0; i < kTempLetters; ++i) name += letters[rng() % 36];
    return name + kTempSuffix;
}

// The complete content of an output in a temporary file beside its target, created exclusively with the
// usual permissions (the umask applies) and flushed to disk. The file stays open and locked until this
// object goes, which also removes it unless Placed() said it now has its final name.
class TempOutput {
public:
    TempOutput(const fs::path& target, std::span<const uint8_t> bytes) {
        fs::path folder = target.parent_path();
        if (folder.empty()) folder = ".";
        for (int attempt = 0; attempt < 100 && file_.get() < 0; ++attempt) {
            path_ = folder / TempName();
            file_.Reset(::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
            if (file_.get() < 0 && errno != EEXIST)
                throw Error("Cannot write into the folder \"" + folder.string() + "\": " + Reason(errno) + ".");
        }
        if (file_.get() < 0) throw Error("Cannot write into the folder \"" + folder.string() + "\".");
        // Held until the file is in place, so a later run never takes this file for a killed run's leftover.
        ::flock(file_.get(), LOCK_EX | LOCK_NB);
        try {
            Fill(target, bytes);
        } catch (...) {
            ::unlink(path_.c_str());  // no destructor runs for an object whose constructor throws
            throw;
        }
    }
    ~TempOutput() {
        if (!placed_) ::unlink(path_.c_str());
    }
    TempOutput(const TempOutput&) = delete;
    TempOutput& operator=(const TempOutput&) = delete;

    const fs::path& path() const { return path_; }
    int fd() const { return file_.get(); }
    void Placed() { placed_ = true; }

private:
    void Fill(const fs::path& target, std::span<const uint8_t> bytes) {
        const std::string cannot_write = "Cannot write \"" + target.string() + "\": ";
        for (size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::write(file_.get(), bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw Error(cannot_write + Reason(n < 0 ? errno : EIO) + ".");
            done += static_cast<size_t>(n);
        }
        if (::fsync(file_.get()) != 0) throw Error(cannot_write + Reason(errno) + ".");
    }

    fs::path path_;
    Fd file_{-1};
    bool placed_ = false;
};

}  // namespace

fs::path OutputTarget(const fs::path& folder, const std::string& name, const std::string& extension) {
    std::string file = SafeFileName(name);
    if (!extension.empty()) {
        // Only the file name's own extension is replaced: a "." in a folder name is never touched.
        const size_t dot = file.rfind('.');
        file = (dot == std::string::npos ? file : file.substr(0, dot)) + "." + extension;
        file = SafeFileName(file);
    }
    return folder / file;
}

fs::path CopyName(const fs::path& target, const std::string& extension, unsigned long n) {
    std::string name = target.stem().string() + "_Copy" + std::to_string(n);
    if (!extension.empty()) name += "." + extension;
    return target.parent_path() / name;
}

fs::path CopyTarget(const fs::path& target, const std::string& extension, const ReservedNames& reserved,
                    unsigned long first) {
    for (unsigned long n = std::max(1ul, first);; ++n) {
        fs::path candidate = CopyName(target, extension, n);
        if (reserved.count(candidate.string())) continue;
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
    }
}

std::vector<PlannedOutput> PlanOutputs(const std::vector<fs::path>& wanted, const std::vector<std::string>& extensions) {
    std::unordered_set<std::string> all_wanted, taken;
    for (const auto& w : wanted) all_wanted.insert(w.string());
    std::unordered_map<std::string, unsigned long> next_copy;  // per wanted name, the next number to try
    std::vector<PlannedOutput> plan(wanted.size());
    for (size_t i = 0; i < wanted.size(); ++i) {
        const std::string w = wanted[i].string();
        if (taken.insert(w).second) {
            plan[i].target = wanted[i];
            continue;
        }
        unsigned long& n = next_copy.try_emplace(w, 1).first->second;
        const std::string& ext = i < extensions.size() ? extensions[i] : std::string();
        for (;; ++n) {
            fs::path candidate = CopyName(wanted[i], ext, n);
            const std::string c = candidate.string();
            if (all_wanted.count(c) || !taken.insert(c).second) continue;
            plan[i].target = std::move(candidate);
            plan[i].wanted = wanted[i];
            ++n;
            break;
        }
    }
    return plan;
}

ShardRange ShardSlice(size_t photo_count, int index, int count) {
    if (count < 1 || index < 1 || index > count) return {0, 0};
    const auto n = static_cast<unsigned long long>(photo_count);
    return {static_cast<size_t>(n * static_cast<unsigned>(index - 1) / static_cast<unsigned>(count)),
            static_cast<size_t>(n * static_cast<unsigned>(index) / static_cast<unsigned>(count))};
}

fs::path PlaceWithoutReplacing(const fs::path& target, std::span<const uint8_t> bytes,
                               const std::function<fs::path(const fs::path&)>& next) {
    TempOutput temp(target, bytes);
    fs::path candidate = target;
    bool have_renameat2 = true;
    for (int attempt = 0; attempt < 1000000; ++attempt) {
        int err = 0;
        if (have_renameat2) {
            if (::renameat2(AT_FDCWD, temp.path().c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0) {
                temp.Placed();
                return candidate;
            }
            err = errno;
            if (err == EINVAL || err == ENOSYS || err == ENOTSUP) {
                have_renameat2 = false;  // a file system without it: a hard link cannot replace a file either
                continue;
            }
        } else {
            if (::link(temp.path().c_str(), candidate.c_str()) == 0) return candidate;  // the temp is unlinked
            err = errno;
        }
        if (err != EEXIST) throw Error("Cannot write \"" + candidate.string() + "\": " + Reason(err) + ".");
        if (!next) throw Error("Cannot write \"" + candidate.string() + "\": a file of that name exists.");
        candidate = next(candidate);
    }
    throw Error("Cannot write \"" + target.string() + "\": no free name.");
}

void PlaceReplacing(const fs::path& target, std::span<const uint8_t> bytes) {
    TempOutput temp(target, bytes);
    // A regular file being replaced keeps its permissions; a link lends none (lstat never follows it).
    struct stat st{};
    if (::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(temp.fd(), st.st_mode & 07777);
    // rename() replaces the name itself: a symbolic link there goes, the file it points at stays.
    if (std::rename(temp.path().c_str(), target.c_str()) != 0)
        throw Error("Cannot write \"" + target.string() + "\": " + Reason(errno) + ".");
    temp.Placed();
}

size_t RemoveStaleTemporaryFiles(const fs::path& folder) {
    size_t removed = 0;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return 0;
    const auto now = std::chrono::system_clock::now();
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const fs::path path = it->path();
        if (!IsTempName(path.filename().string())) continue;
        struct stat named{};
        if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_uid != ::getuid()) continue;
        const auto written = std::chrono::system_clock::from_time_t(named.st_mtim.tv_sec);
        if (now - written < kStaleAfter) continue;
        Fd file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (file.get() < 0) continue;
        // The lock is free only when no writer has the file open: its owner is gone. The file locked must
        // still be the one of that name when it is removed.
        struct stat opened{};
        if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0 || ::fstat(file.get(), &opened) != 0 ||
            opened.st_ino != named.st_ino || opened.st_dev != named.st_dev)
            continue;
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    return removed;
}

}  // namespace lumetra::batch
