#pragma once
// Reading a source photo whole and checking that it may be rewritten.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace lumetra::source_edit {

// The whole file; throws Error when it is missing, not a regular file or unreadable.
std::vector<uint8_t> ReadSourceFile(const std::filesystem::path& path);

// Throws Error when the file is marked read-only (no write permission bit) or the process may not write it.
// The rewrite renames a new file over the old one, which the folder's permissions alone would allow, so the
// file's own protection is checked here.
void CheckWritable(const std::filesystem::path& path);

}  // namespace lumetra::source_edit
