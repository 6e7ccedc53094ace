#pragma once
// Writing a file so that a failure never leaves a half-written or destroyed file: everything goes to a
// temporary file beside the target, which is renamed over the target only once it is complete.

#include <cstdint>
#include <filesystem>
#include <span>

namespace lumetra {

// What happens when the target's name is a symbolic link.
enum class LinkAtTarget {
    // The file the link leads to gets the new content and the link stays: editing the user's own file in
    // place (rotating a photo, its EXIF fields, the settings), wherever its link points.
    kWriteThrough,
    // The link itself is replaced by the new file and whatever it points at stays untouched: an output
    // written into a folder must never land outside that folder or on a file the link happens to name.
    kReplaceLink,
};

class AtomicFile {
public:
    // Creates an empty temporary file in the target's folder; throws Error when the folder is not writable.
    // The temporary name fits in a folder entry whatever the target's name (up to 255 bytes).
    explicit AtomicFile(std::filesystem::path target, LinkAtTarget links = LinkAtTarget::kWriteThrough);
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    // Removes the temporary file unless Commit succeeded.
    ~AtomicFile();

    // Where to write: libraries that want a file name get this one.
    const std::filesystem::path& temp_path() const { return temp_; }
    const std::filesystem::path& target() const { return target_; }  // with links followed when written through

    // Flushes the temporary file to disk and renames it over the target. Throws Error on failure, in which
    // case the target is untouched.
    void Commit();

private:
    std::filesystem::path target_;
    std::filesystem::path temp_;
    bool committed_ = false;
};

// The whole of `bytes` written to `target` through an AtomicFile.
void WriteFileAtomically(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                         LinkAtTarget links = LinkAtTarget::kWriteThrough);

}  // namespace lumetra
