#pragma once
// Writing a file so that a failure never leaves a half-written or destroyed file: everything goes to a
// temporary file beside the target, which is renamed over the target only once it is complete.

#include <cstdint>
#include <filesystem>
#include <span>

namespace lumetra {

class AtomicFile {
public:
    // Creates an empty temporary file in the target's folder; throws Error when the folder is not writable.
    // A target that is a symbolic link is written through: the file it leads to is replaced, the link kept.
    // The temporary name fits in a folder entry whatever the target's name (up to 255 bytes).
    explicit AtomicFile(std::filesystem::path target);
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    // Removes the temporary file unless Commit succeeded.
    ~AtomicFile();

    // Where to write: libraries that want a file name get this one.
    const std::filesystem::path& temp_path() const { return temp_; }
    const std::filesystem::path& target() const { return target_; }  // with symbolic links followed

    // Flushes the temporary file to disk and renames it over the target. Throws Error on failure, in which
    // case the target is untouched.
    void Commit();

private:
    std::filesystem::path target_;
    std::filesystem::path temp_;
    bool committed_ = false;
};

// The whole of `bytes` written to `target` through an AtomicFile.
void WriteFileAtomically(const std::filesystem::path& target, std::span<const uint8_t> bytes);

}  // namespace lumetra
