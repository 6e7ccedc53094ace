#include "core/batch/output_paths.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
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
    bool Close() {
        const bool ok = fd_ < 0 || ::close(fd_) == 0;
        fd_ = -1;
        return ok;
    }

private:
    int fd_;
};

// A short name that fits beside any file name: the target's own name is not part of it.
std::string TempName() {
    static std::atomic<unsigned> counter{0};
    static const unsigned seed = std::random_device{}();
    std::mt19937 rng(seed ^ (static_cast<unsigned>(::getpid()) << 16) ^ counter.fetch_add(1));
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = ".lumetra-";
    for (int i = 0; i < 10; ++i) name += letters[rng() % 36];
    return name + ".tmp";
}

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
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    const std::string cannot_write = "Cannot write \"" + target.string() + "\": ";

    // The temporary file: created exclusively, with the usual permissions (the umask applies).
    fs::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder / TempName();
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            throw Error("Cannot write into the folder \"" + folder.string() + "\": " + Reason(errno) + ".");
    }
    if (fd < 0) throw Error("Cannot write into the folder \"" + folder.string() + "\".");
    Fd file(fd);
    struct Cleanup {
        const fs::path& path;
        bool keep = false;
        ~Cleanup() {
            if (!keep) ::unlink(path.c_str());
        }
    } cleanup{temp};

    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(file.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw Error(cannot_write + Reason(n < 0 ? errno : EIO) + ".");
        done += static_cast<size_t>(n);
    }
    if (::fsync(file.get()) != 0) throw Error(cannot_write + Reason(errno) + ".");
    if (!file.Close()) throw Error(cannot_write + Reason(errno) + ".");

    fs::path candidate = target;
    bool have_renameat2 = true;
    for (int attempt = 0; attempt < 1000000; ++attempt) {
        int err = 0;
        if (have_renameat2) {
            if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0) {
                cleanup.keep = true;
                return candidate;
            }
            err = errno;
            if (err == EINVAL || err == ENOSYS || err == ENOTSUP) {
                have_renameat2 = false;  // a file system without it: a hard link cannot replace a file either
                continue;
            }
        } else {
            if (::link(temp.c_str(), candidate.c_str()) == 0) return candidate;  // the cleanup unlinks the temp
            err = errno;
        }
        if (err != EEXIST) throw Error("Cannot write \"" + candidate.string() + "\": " + Reason(err) + ".");
        if (!next) throw Error("Cannot write \"" + candidate.string() + "\": a file of that name exists.");
        candidate = next(candidate);
    }
    throw Error(cannot_write + "no free name.");
}

}  // namespace lumetra::batch
