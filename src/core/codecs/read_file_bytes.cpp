/*
 * Maps a whole file read-only and private after rejecting folders, other non-regular files and
 * empty files, each with its own message naming the path. The descriptor is closed before the
 * constructor returns because the mapping does not need it; the destructor unmaps.
 */
#include "core/codecs/read_file_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/base/error.h"

namespace lumetra::codecs {

FileBytes::FileBytes(const std::filesystem::path& path) {
    // O_CLOEXEC keeps the descriptor out of any program started through exec.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw Error("Cannot open \"" + path.string() + "\": " + std::strerror(errno) + ".");
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // errno is saved first because close may change it.
        const int e = errno;
        ::close(fd);
        throw Error("Cannot read \"" + path.string() + "\": " + std::strerror(e) + ".");
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw Error("\"" + path.string() + "\" is a folder, not a picture file.");
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw Error("\"" + path.string() + "\" is not a regular file.");
    }
    // A zero-length mmap fails, so an empty file is caught here with a clearer message.
    if (st.st_size == 0) {
        ::close(fd);
        throw Error("\"" + path.string() + "\" is empty.");
    }
    void* p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    // Read straight after mmap, before close can overwrite it; it is used only when the mapping
    // failed.
    const int e = errno;
    ::close(fd);
    if (p == MAP_FAILED) throw Error("Cannot read \"" + path.string() + "\": " + std::strerror(e) + ".");
    data_ = static_cast<const uint8_t*>(p);
    size_ = static_cast<size_t>(st.st_size);
}

FileBytes::~FileBytes() {
    // The constructor either throws or sets data_, so a constructed object has a mapping to
    // release.
    if (data_) ::munmap(const_cast<uint8_t*>(data_), size_);
}

}  // namespace lumetra::codecs
