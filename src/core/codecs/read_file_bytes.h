#pragma once
// The bytes of a picture file, mapped read-only: probing touches only the pages its headers live on, and
// decoders read straight from the mapping without a copy.

#include <cstdint>
#include <filesystem>
#include <span>

namespace lumetra::codecs {

class FileBytes {
public:
    // Throws lumetra::Error for a missing, unreadable, empty or non-regular file.
    explicit FileBytes(const std::filesystem::path& path);
    ~FileBytes();
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    std::span<const uint8_t> bytes() const { return {data_, size_}; }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace lumetra::codecs
